#include <QtTest>
#include <QFontDatabase>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <shell/warmup.h>
#include <tests/support/loopbackhttpserver.h>

namespace Velnor
{
	class WarmUpTest : public QObject
	{
		Q_OBJECT

		static QByteArray Fetch (const QUrl& url)
		{
			QNetworkAccessManager manager;
			const std::unique_ptr<QNetworkReply> reply { manager.get (QNetworkRequest { url }) };
			if (!QTest::qWaitFor ([&] { return reply->isFinished (); }, 30000))
				return "(no answer)";
			return reply->readAll ();
		}
	private slots:
		// The main thread lays text out while the thread reads the fonts; both see one
		// database, and the thread is done when the warm-up goes.
		void textLaidOutMeanwhile ()
		{
			QStringList families;
			{
				WarmUp warmUp { &FillFontDatabase };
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
			WarmUp { &FillFontDatabase };
			QVERIFY (!QFontDatabase {}.families ().isEmpty ());
		}

		// The network configurations are made on the thread while the main thread makes
		// its manager and asks: the answer comes, and so it does after the thread is done.
		void requestsMeanwhileAndAfter ()
		{
			TestSupport::LoopbackHttpServer server;
			QVERIFY (server.Start ());
			server.SetResponse ("/page", "the page");
			{
				WarmUp warmUp { &LoadNetworkConfigurations };
				QCOMPARE (Fetch (server.GetUrl ("/page")), QByteArray { "the page" });
			}
			QCOMPARE (Fetch (server.GetUrl ("/page")), QByteArray { "the page" });
		}
	};
}

QTEST_MAIN (Velnor::WarmUpTest)
#include "warmuptest.moc"
