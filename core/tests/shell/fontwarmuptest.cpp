#include <QtTest>
#include <QFontDatabase>
#include <QLabel>
#include <shell/fontwarmup.h>

namespace Velnor
{
	class FontWarmUpTest : public QObject
	{
		Q_OBJECT
	private slots:
		// The main thread lays text out while the thread reads the fonts; both see one
		// database, and the thread is done when the warm-up goes.
		void textLaidOutMeanwhile ()
		{
			QStringList families;
			{
				FontWarmUp warmUp;
				for (int i = 0; i < 20; ++i)
				{
					QLabel label { QString { "Velnor %1" }.arg (i) };
					QVERIFY (label.sizeHint ().width () > 0);
				}
				families = QFontDatabase {}.families ();
			}
			QVERIFY (!families.isEmpty ());
			QCOMPARE (QFontDatabase {}.families (), families);
		}

		void goneAtOnce ()
		{
			FontWarmUp { };
			QVERIFY (!QFontDatabase {}.families ().isEmpty ());
		}
	};
}

QTEST_MAIN (Velnor::FontWarmUpTest)
#include "fontwarmuptest.moc"
