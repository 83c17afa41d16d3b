// The program with the messenger host and the OTR plug-in built against a libotr version the
// library rejects: the plug-in fails alone, the program runs on and quits through its normal
// path, writing its settings.
#include <QtTest>
#include <tests/support/childprocess.h>

class ProgramTest : public QObject
{
	Q_OBJECT
private slots:
	void rejectedVersionLeavesTheProgramRunning ()
	{
		Velnor::Sandbox sandbox;
		QVERIFY (!sandbox.InstallProgram ({ "velnor_fixture_tolvekhost",
				"velnor_fixture_tolvekvossic_badversion" }).isEmpty ());
		const auto process = sandbox.Start ({ "--nolog" });
		QByteArray seen;
		QVERIFY (Velnor::WaitForOutput (*process, seen, "the main window is shown"));
		QCOMPARE (Velnor::Terminate (*process), 0);

		const auto& output = seen + process->readAllStandardOutput () + process->readAllStandardError ();
		QVERIFY2 (output.contains ("rejects the version 5.0.0"), output.constData ());
		QCOMPARE (sandbox.ReadSetting ("FirstStart").toString (), QString { "false" });
		QVERIFY (sandbox.ReadSetting ("geometry/size").isValid ());
	}
};

QTEST_MAIN (ProgramTest)
#include "programtest.moc"
