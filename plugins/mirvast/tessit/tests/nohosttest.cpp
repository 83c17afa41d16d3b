// Both extensions in the real program without a browser, as at every start of a user's
// program: the library checks and the loading pass take their modules, and the web engine
// (which only the speed dial's part links) stays out of the process.
#include <QtTest>
#include <QFile>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/runincore.h>

using namespace Velnor;

class NoHostTest : public QObject
{
	Q_OBJECT
public:
	explicit NoHostTest (TestSupport::RecordingNotificationConsumer*)
	{
	}
private:
	static QByteArray MappedFiles ()
	{
		QFile maps { "/proc/self/maps" };
		return maps.open (QIODevice::ReadOnly) ? maps.readAll () : QByteArray {};
	}
private slots:
	void modulesLoadWithoutTheEngine ()
	{
		const auto& maps = MappedFiles ();
		QVERIFY (maps.contains ("/libvelnor_mirvast_tessit.so"));
		QVERIFY (maps.contains ("/libvelnor_mirvast_hulvane.so"));
		QVERIFY (!maps.contains ("libQt5WebKit"));
		QVERIFY (!maps.contains ("libvelnor-mirvast-tessit-part.so"));
	}
};

int main (int argc, char **argv)
{
	return TestSupport::RunInCore<NoHostTest> (argc, argv,
			{ "velnor_mirvast_tessit", "velnor_mirvast_hulvane" });
}

#include "nohosttest.moc"
