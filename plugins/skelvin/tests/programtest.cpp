// The program with the plug-in: the first run stores the default list, a list stored by one
// run is read by the next, and each run quits cleanly after reading it (the list's type
// outlives the unloaded module in Qt's settings cache).
#include <QtTest>
#include <QSettings>
#include <tests/support/childprocess.h>
#include <util/network/localeentry.h>

using namespace Velnor::Skelvin;

namespace
{
	const QByteArray Shown = "the main window is shown";
}

class ProgramTest : public QObject
{
	Q_OBJECT

	Velnor::Sandbox Sandbox_;

	LocaleEntries_t Stored () const
	{
		QSettings settings { Sandbox_.SettingsFile ("Skelvin"), QSettings::IniFormat };
		return settings.value ("LocaleEntries").value<LocaleEntries_t> ();
	}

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
		RegisterLocaleEntryTypes ();
		QVERIFY (!Sandbox_.InstallProgram ({ "velnor_skelvin" }).isEmpty ());
	}

	void storedListOutlivesTheRun ()
	{
		Sandbox_.SetVariable ("LANG", "de_DE.UTF-8");
		Sandbox_.SetVariable ("LC_ALL", "de_DE.UTF-8");
		RunOnce ();
		const auto defaults = Stored ();
		QVERIFY (!defaults.isEmpty ());

		const LocaleEntries_t planted { { QLocale::French, QLocale::Canada, 0.8 }, { 0, 0, 0.1 } };
		{
			QSettings settings { Sandbox_.SettingsFile ("Skelvin"), QSettings::IniFormat };
			settings.setValue ("LocaleEntries", QVariant::fromValue (planted));
		}
		RunOnce ();
		const auto read = Stored ();
		QCOMPARE (read.size (), 2);
		QCOMPARE (read.at (0).Country_, int (QLocale::Canada));
		QCOMPARE (read.at (1).Quality_, 0.1);
	}
};

QTEST_MAIN (ProgramTest)
#include "programtest.moc"
