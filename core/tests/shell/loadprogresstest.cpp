#include <QtTest>
#include <QSignalSpy>
#include <loadprocess.h>
#include <loadprogressreporter.h>

namespace Velnor
{
	class LoadProgressTest : public QObject
	{
		Q_OBJECT
	private slots:
		void sameValueEmitsNothing ()
		{
			LoadProcess process { "Cache", 0, 10 };
			QSignalSpy spy { &process, &LoadProcess::changed };
			QTest::qWait (30);
			process.ReportValue (3);
			QCOMPARE (spy.count (), 1);
			QTest::qWait (30);
			process.ReportValue (3);
			QCOMPARE (spy.count (), 1);
		}

		void redrawsAreLimited ()
		{
			LoadProcess process { "Plugins", 0, 10 };
			QSignalSpy spy { &process, &LoadProcess::changed };
			process.ReportValue (1);
			process.ReportValue (2);
			process.ReportValue (3);
			QCOMPARE (process.GetValue (), 3);
			QVERIFY (spy.count () <= 1);
		}

		void incrementStartsAtZero ()
		{
			LoadProcess process { "Min", 5, 10 };
			process.Increment ();
			QCOMPARE (process.GetValue (), 1);
			QCOMPARE (process.GetMin (), 5);
		}

		void reporterWithoutSplash ()
		{
			LoadProgressReporter reporter;
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no splash screen already" });
			const auto process = reporter.InitiateProcess ("Lonely", 0, 4);
			QVERIFY (process);
			process->Increment ();
			QCOMPARE (std::dynamic_pointer_cast<LoadProcess> (process)->GetValue (), 1);
		}
	};
}

QTEST_MAIN (Velnor::LoadProgressTest)
#include "loadprogresstest.moc"
