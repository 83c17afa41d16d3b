#include <memory>
#include <QtTest>
#include <plugins/dravik/notifications/timerseam.h>

using namespace Velnor::Dravik;

class TimerSeamTest : public QObject
{
	Q_OBJECT
private slots:
	void laterCallRunsOnce ()
	{
		QObject owner;
		QtTimerSeam seam { &owner };
		QObject context;
		int calls = 0;
		seam.CallLater (20, &context, [&calls] { ++calls; });
		QVERIFY (QTest::qWaitFor ([&calls] { return calls > 0; }, 5000));
		QTest::qWait (50);
		QCOMPARE (calls, 1);
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
		QVERIFY (context.findChildren<QTimer*> ().isEmpty ());
	}

	// A pending call goes with its context: nothing of it is left to run or destroy
	// later, when the plug-in's code may be unloaded.
	void laterCallGoesWithContext ()
	{
		QObject owner;
		QtTimerSeam seam { &owner };
		auto token = std::make_shared<int> (0);
		std::weak_ptr<int> watch { token };
		bool called = false;
		{
			QObject context;
			seam.CallLater (LongWait, &context, [token, &called] { called = true; });
		}
		token.reset ();
		QVERIFY (watch.expired ());
		QVERIFY (!called);
	}
private:
	static constexpr int LongWait = 214748364;
};

QTEST_MAIN (TimerSeamTest)
#include "timerseamtest.moc"
