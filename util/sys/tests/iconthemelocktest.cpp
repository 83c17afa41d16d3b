#include <atomic>
#include <thread>
#include <QtTest>
#include <util/sys/extensionsregistry.h>
#include <util/sys/iconthemelock.h>

using namespace Velnor::Util;

class IconThemeLockTest : public QObject
{
	Q_OBJECT
private slots:
	// The MIME icons wait for whoever holds the process-wide theme lock, so that they
	// never run beside another component's theme lookup.
	void mimeIconsTakeTheSharedLock ()
	{
		const auto registry = MakePlatformExtensionsRegistry ();

		std::atomic<bool> done { false };
		GetIconThemeMutex ().lock ();
		std::thread lookup { [&]
			{
				registry->ExtractIcon ("text/plain", 0);
				done = true;
			} };

		QTest::qWait (200);
		const bool doneWhileLocked = done;
		GetIconThemeMutex ().unlock ();
		lookup.join ();

		QVERIFY (!doneWhileLocked);
		QVERIFY (done);
	}
};

QTEST_MAIN (IconThemeLockTest)
#include "iconthemelocktest.moc"
