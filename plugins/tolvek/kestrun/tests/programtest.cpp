#include <QtTest>
#include <tests/support/childprocess.h>

using namespace Velnor;

// The plug-in loaded by the program itself beside the messenger host fixture: the New-tab
// menu offers the own timeline in the host's submenu, and the program quits cleanly.
class ProgramTest : public QObject
{
	Q_OBJECT

	Sandbox Sandbox_;
private slots:
	void offersOwnTimeline ()
	{
		QVERIFY (!Sandbox_.InstallProgram ({ "velnor_fixture_tolvekhost", "velnor_tolvek_kestrun",
				"velnor_fixture_newtabprobe" }).isEmpty ());
		// Nothing may reach the service's real addresses.
		const auto& host = "127.0.0.1:" + QString::number (FreePort ());
		Sandbox_.WriteSettings ({ { "api_host", host }, { "web_host", host } }, "Kestrun");

		const auto process = Sandbox_.Start ({ "--nolog" });
		QByteArray out;
		QVERIFY2 (WaitForOutput (*process, out, "new-tab menu listed"), out.constData ());
		QVERIFY2 (out.contains ("new-tab entry: org.Velnor.Fixture.TolvekHost/Own timeline\n"), out.constData ());
		for (const auto other : { "User timeline", "Search timeline", "Favorite twits" })
			QVERIFY2 (!out.contains (other), out.constData ());

		QCOMPARE (Terminate (*process), 0);
		out += process->readAllStandardOutput ();
		const auto& err = process->readAllStandardError ();
		QVERIFY2 (!err.contains ("Sanitizer") && !err.contains ("runtime error:"), err.constData ());
		QVERIFY2 (out.contains ("Releasing \"Tolvek Kestrun\""), out.constData ());
	}
};

QTEST_MAIN (ProgramTest)
#include "programtest.moc"
