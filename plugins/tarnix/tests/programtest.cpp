// The program with and without the plug-in: its list of plug-ins names TARNIX with its
// description, and the other plug-ins are the same.
#include <QtTest>
#include <QFileInfo>
#include <QSettings>
#include <tests/support/childprocess.h>

namespace
{
	const QByteArray Shown = "the main window is shown";

	// What the plug-in list shows: "name: description" of every plug-in the run recorded.
	QStringList RunAndList (const QStringList& modules, const QString& dirName)
	{
		Velnor::Sandbox sandbox;
		if (sandbox.InstallProgram (modules, dirName).isEmpty ())
			return { "not installed" };

		const auto process = sandbox.Start ({ "--nolog" });
		QByteArray seen;
		if (!Velnor::WaitForOutput (*process, seen, Shown) || Velnor::Terminate (*process))
			return { "did not run" };

		QSettings list { QFileInfo { sandbox.SettingsFile () }.path () + "/Velnor-pg.conf", QSettings::IniFormat };
		QStringList result;
		for (const auto& key : list.allKeys ())
			if (key.endsWith ("/Name"))
				result << list.value (key).toString () + ": " +
						list.value (key.left (key.size () - 4) + "Info").toString ();
		result.sort ();
		return result;
	}
}

class ProgramTest : public QObject
{
	Q_OBJECT
private slots:
	void listedBesideTheOthers ()
	{
		const auto without = RunAndList ({ "velnor_skelvin" }, "without");
		const auto with = RunAndList ({ "velnor_skelvin", "velnor_tarnix" }, "with");
		QVERIFY2 (with.contains ("TARNIX: Windows 7 integration layer."), qPrintable (with.join ("; ")));

		auto others = with;
		others.removeAll ("TARNIX: Windows 7 integration layer.");
		QCOMPARE (others, without);
		QVERIFY (!without.isEmpty ());
	}
};

QTEST_MAIN (ProgramTest)
#include "programtest.moc"
