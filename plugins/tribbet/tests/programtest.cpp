// The program with the plug-in: the first run stores the default file host, and each run
// quits cleanly (the stored value outlives the unloaded module in Qt's settings cache).
#include <QtTest>
#include <QSettings>
#include <tests/support/childprocess.h>

namespace
{
	const QByteArray Shown = "the main window is shown";
}

class ProgramTest : public QObject
{
	Q_OBJECT

	Velnor::Sandbox Sandbox_;

	void RunOnce ()
	{
		const auto process = Sandbox_.Start ({ "--nolog" });
		QByteArray seen;
		QVERIFY (Velnor::WaitForOutput (*process, seen, Shown));
		QCOMPARE (Velnor::Terminate (*process), 0);
	}
private slots:
	void initTestCase ()
	{
		QVERIFY (!Sandbox_.InstallProgram ({ "velnor_tribbet" }).isEmpty ());
	}

	void defaultHostStoredAndQuitClean ()
	{
		RunOnce ();
		QCOMPARE (QSettings (Sandbox_.SettingsFile ("Tribbet"), QSettings::IniFormat).value ("FileHost").toString (),
				QString { "bitcheese.net" });

		{
			QSettings settings { Sandbox_.SettingsFile ("Tribbet"), QSettings::IniFormat };
			settings.setValue ("FileHost", "127.0.0.1:9");
		}
		RunOnce ();
		QCOMPARE (QSettings (Sandbox_.SettingsFile ("Tribbet"), QSettings::IniFormat).value ("FileHost").toString (),
				QString { "127.0.0.1:9" });
	}
};

QTEST_MAIN (ProgramTest)
#include "programtest.moc"
