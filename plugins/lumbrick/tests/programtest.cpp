// The program with the plug-in: it registers its QML type and builds its quark, and the
// program still quits cleanly after the module is unloaded.
#include <QtTest>
#include <tests/support/childprocess.h>

namespace
{
	const QByteArray Shown = "the main window is shown";
}

class ProgramTest : public QObject
{
	Q_OBJECT

	Velnor::Sandbox Sandbox_;
private slots:
	void initTestCase ()
	{
		QVERIFY (!Sandbox_.InstallProgram ({ "velnor_lumbrick" }).isEmpty ());
	}

	void startsAndQuitsClean ()
	{
		const auto process = Sandbox_.Start ({ "--nolog" });
		QByteArray seen;
		QVERIFY (Velnor::WaitForOutput (*process, seen, Shown));
		QCOMPARE (Velnor::Terminate (*process), 0);
	}
};

QTEST_MAIN (ProgramTest)
#include "programtest.moc"
