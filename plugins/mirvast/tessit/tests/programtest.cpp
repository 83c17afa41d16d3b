#include <QtTest>
#include <QFile>
#include <tests/support/childprocess.h>
#include <plugins/mirvast/tessit/addrlist.h>

using namespace Velnor;
using namespace Velnor::Mirvast::Tessit;

// Both browser extensions in the program beside the fake browser host, which opens a tab;
// the stored custom-site list is loaded, so the settings cache keeps a value of the list's
// type to the end, and the custom site's snapshot is under way when the program quits:
// the program must still quit cleanly, with its window minimized or shown.
class ProgramTest : public QObject
{
	Q_OBJECT
private slots:
	void loadsAndQuits_data ()
	{
		QTest::addColumn<QStringList> ("arguments");
		QTest::newRow ("minimized") << QStringList { "--nolog", "--minimized" };
		QTest::newRow ("window shown") << QStringList { "--nolog" };
	}

	void loadsAndQuits ()
	{
		QFETCH (QStringList, arguments);

		Sandbox Sandbox_;
		QVERIFY (!Sandbox_.InstallProgram ({ "velnor_fixture_mirvasthost",
				"velnor_mirvast_tessit", "velnor_mirvast_hulvane" }).isEmpty ());

		Util::RegisterUrlPairListType (AddrListTypeName);
		const AddrList_t sites { { "Example", QUrl { "http://127.0.0.1:9/" } } };
		Sandbox_.WriteSettings ({ { "Addresses", QVariant { QMetaType::type (AddrListTypeName), &sites } },
				{ "UseStaticList", true } }, "Mirvast_Tessit");

		const auto process = Sandbox_.Start (arguments);
		const auto& reportPath = Sandbox_.Home () + "/mirvasthost.txt";
		QVERIFY (WaitForFile (reportPath, "added="));
		QFile file { reportPath };
		QVERIFY (file.open (QIODevice::ReadOnly));
		QCOMPARE (file.readAll ().trimmed (), QByteArray { "added=org.Velnor.Mirvast.HULVANE,org.Velnor.Mirvast.Tessit" });

		QCOMPARE (Terminate (*process), 0);

		const auto& stored = Sandbox_.ReadSetting ("Addresses", "Mirvast_Tessit");
		QCOMPARE (stored.value<AddrList_t> (), sites);
	}
};

QTEST_MAIN (ProgramTest)
#include "programtest.moc"
