#include <QtTest>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <tests/support/childprocess.h>
#include <util/util/stringsettype.h>

using namespace Velnor;

// The plug-in loaded by the program beside a fixture consumer, which finds it by its
// interface, keeps a checker until the program ends and learns a word through it.
class ProgramTest : public QObject
{
	Q_OBJECT

	Sandbox Sandbox_;
private slots:
	void learnsThroughTheProgram ()
	{
		QVERIFY (!Sandbox_.InstallProgram ({ "velnor_wendmark", "velnor_fixture_spellconsumer" }).isEmpty ());
		Sandbox_.WriteSettings ({ { "EnabledLanguages", QStringList { "en_US" } }, { "PrimaryLanguage", "en_US" } },
				"Wendmark");

		const auto process = Sandbox_.Start ({ "--nolog", "--minimized" });
		const auto reportPath = Sandbox_.Home () + "/spellconsumer.txt";
		QVERIFY (WaitForFile (reportPath, "earlier="));
		QFile file { reportPath };
		QVERIFY (file.open (QIODevice::ReadOnly));
		QMap<QString, QString> report;
		for (const auto& line : QString::fromUtf8 (file.readAll ()).split ('\n', Qt::SkipEmptyParts))
			report [line.section ('=', 0, 0)] = line.section ('=', 1);
		// en_US from /usr/share/hunspell is loaded in the program; the learnt word is known
		// to the learning checker and to later ones, not to one made before.
		const QMap<QString, QString> expected { { "providers", "1" }, { "distinct", "1" },
				{ "house", "1" }, { "hosue", "0" }, { "learnt", "1" }, { "later", "1" }, { "earlier", "0" } };
		for (auto it = expected.begin (); it != expected.end (); ++it)
			QVERIFY2 (report.value (it.key ()) == it.value (), qPrintable (it.key () + "=" + report.value (it.key ())));
		QCOMPARE (report.value ("suggestions").section (',', 0, 0), QString { "house" });

		QCOMPARE (Terminate (*process), 0);

		Util::RegisterStringSetType ();
		const auto learnt = Sandbox_.ReadSetting ("LearntWords", "Wendmark_LearntWords").value<QSet<QString>> ();
		QCOMPARE (learnt, QSet<QString> { "Velnorish" });
	}
};

QTEST_MAIN (ProgramTest)
#include "programtest.moc"
