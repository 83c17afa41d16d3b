/*
 * Feeds the same bytes to DesktopParser and to the Model parser from the test support code and
 * compares both results as text. The rows of parse_data () fix the expected text for single syntax
 * rules, so a mistake made by both parsers still shows there. machineFiles () has no expected text
 * and only checks that the two agree.
 */
#include <algorithm>
#include <QDirIterator>
#include <QFile>
#include <QtTest>
#include <util/xdg/desktopparser.h>
#include <tests/support/xdg/desktopmodel.h>

using namespace Velnor::Util::XDG;

namespace
{
	// One line per value list: "[group] key[lang]=a|b", sorted.
	QString Render (const DesktopParser::Group2Keys_t& groups)
	{
		QStringList lines;
		for (auto g = groups.begin (); g != groups.end (); ++g)
		{
			// A group without keys never reaches the innermost loop, so it gets a line of its own;
			// otherwise it would vanish from the comparison.
			if (g->isEmpty ())
				lines << "[" + g.key () + "]";
			for (auto k = g->begin (); k != g->end (); ++k)
				for (auto l = k->begin (); l != k->end (); ++l)
					lines << "[" + g.key () + "] " + k.key () +
							(l.key ().isEmpty () ? QString {} : "[" + l.key () + "]") +
							"=" + l->join ('|');
		}
		// Sorting keeps the text independent of the order in which the containers are walked.
		std::sort (lines.begin (), lines.end ());
		return lines.join ('\n');
	}
}

class DesktopParserTest : public QObject
{
	Q_OBJECT
private slots:
	void parse_data ()
	{
		QTest::addColumn<QByteArray> ("input");
		QTest::addColumn<QString> ("expected");

		const QByteArray head = "[Desktop Entry]\n";
		const QString g = "[Desktop Entry] ";

		QTest::newRow ("plain") << head + "Name=Foo\n" << g + "Name=Foo";
		// The carriage return spoils the group header, and with no group accepted before it the
		// result is empty.
		QTest::newRow ("crlf") << QByteArray { "[Desktop Entry]\r\nName=Foo\r\n" } << QString {};
		QTest::newRow ("bom") << "\xEF\xBB\xBF" + head + "Name=Foo\n" << QString {};
		QTest::newRow ("empty line first") << "\n" + head + "Name=Foo\n" << QString {};
		QTest::newRow ("entry first") << "Name=Foo\n" + head << QString {};
		QTest::newRow ("comments first") << "# a\n#\n" + head + "Name=Foo\n" << g + "Name=Foo";
		QTest::newRow ("comment with cr first") << "# a\r\n" + head << QString {};
		// A line counts only once its line feed is there: A=1 stays and the unfinished Name=Foo is
		// dropped.
		QTest::newRow ("no final lf") << head + "A=1\nName=Foo" << g + "A=1";
		QTest::newRow ("header without lf") << head + "A=1\n[Other]" << g + "A=1";
		QTest::newRow ("spaced separator") << head + "Name = Foo\n" << g + "Name=Foo";
		// A=1 before the bad line and B=2 after it show that parsing stops there: earlier entries
		// stay, later ones are lost.
		QTest::newRow ("tab before =") << head + "A=1\nName\t= Foo\nB=2\n" << g + "A=1";
		QTest::newRow ("space before locale") << head + "A=1\nName [de]=Foo\n" << g + "A=1";
		QTest::newRow ("locale") << head + "Name[de_DE@euro]=x\n" << g + "Name[de_DE@euro]=x";
		QTest::newRow ("bad locale") << head + "A=1\nName[sr.UTF-8]=x\n" << g + "A=1";
		QTest::newRow ("key with _") << head + "A=1\nX-Foo_Bar=x\n" << g + "A=1";
		QTest::newRow ("key with .") << head + "A=1\nX.Y=x\n" << g + "A=1";
		QTest::newRow ("bad header") << head + "A=1\n[Desktop Action new-window]\nB=2\n" << g + "A=1";
		QTest::newRow ("indented comment") << head + "A=1\n  # c\nB=2\n" << g + "A=1";
		QTest::newRow ("space after ]") << QByteArray { "[Desktop Entry] \nA=1\n" } << QString {};
		QTest::newRow ("= in value") << head + "Exec=foo --opt=bar #[x]\n" << g + "Exec=foo --opt=bar #[x]";
		QTest::newRow ("list") << head + "C=A;B;\nD=A;B\n" << g + "C=A|B\n" + g + "D=A|B";
		// An empty item inside a list ends the parse, while a wholly empty value, as in "empty
		// value", is accepted.
		QTest::newRow ("double ;") << head + "A=1\nC=A;;B\n" << g + "A=1";
		QTest::newRow ("leading ;") << head + "A=1\nC=;A\n" << g + "A=1";
		QTest::newRow ("trailing ;;") << head + "A=1\nC=A;;\n" << g + "A=1";
		QTest::newRow ("empty value") << head + "K=\nL=   \n" << g + "K=\n" + g + "L=";
		QTest::newRow ("trailing spaces") << head + "K=a  \n" << g + "K=a  ";
		QTest::newRow ("escaped ;") << head + "E=a\\;b\n" << g + "E=a;b";
		QTest::newRow ("other escapes") << head + "E=a\\sb\\n\n" << g + "E=a\\sb\\n";
		// The input holds two backslashes and a semicolon. The first backslash is kept and the
		// second escapes the semicolon, so this is one value and not a list of two.
		QTest::newRow ("backslash backslash ;") << head + "E=a\\\\;b\n" << g + "E=a\\;b";
		QTest::newRow ("same key twice") << head + "K=1\nK=2\nK[de]=3\n" << g + "K=2\n" + g + "K[de]=3";
		// The second group of that name replaces the first as a whole, so K and L are gone.
		QTest::newRow ("same group twice") << head + "K=1\nL=1\n" + head + "M=2\n" << g + "M=2";
		QTest::newRow ("comments and empty lines")
				<< head + "\n# x\nA=1\n\n[Other]\nB=2\n"
				<< g + "A=1\n[Other] B=2";
		QTest::newRow ("empty group") << QByteArray { "[G]\n" } << QString { "[G]" };
		QTest::newRow ("cr in value") << head + "A=1\nB=x\ry\n" << g + "A=1";
		QTest::newRow ("utf-8") << head + "Name[ru]=\xD0\x98\xD0\xBC\xD1\x8F\n" << g + QString::fromUtf8 ("Name[ru]=\xD0\x98\xD0\xBC\xD1\x8F");
		// The explicit length is needed because the literal would otherwise end at the NUL, after
		// 3 bytes.
		QTest::newRow ("nul in value") << head + QByteArray { "K=a\0b\n", 6 } << g + QString { "K=a" } + QChar {} + "b";
		QTest::newRow ("empty input") << QByteArray {} << QString {};
	}

	void parse ()
	{
		QFETCH (QByteArray, input);
		QFETCH (QString, expected);

		const auto& result = DesktopParser {} (input);
		QCOMPARE (Render (result), expected);
		QCOMPARE (Render (Model::Parse (input)), expected);
	}

	// Every desktop entry file on this machine, compared with the model.
	void machineFiles ()
	{
		int count = 0;
		for (const auto& dir : { "/usr/share/applications", "/usr/local/share/applications",
				"/usr/share/xsessions", "/etc/xdg/autostart" })
		{
			QDirIterator it { dir, { "*.desktop" }, QDir::Files, QDirIterator::Subdirectories };
			while (it.hasNext ())
			{
				QFile file { it.next () };
				if (!file.open (QIODevice::ReadOnly))
					continue;
				const auto& data = file.readAll ();
				QCOMPARE (Render (DesktopParser {} (data)), Render (Model::Parse (data)));
				++count;
			}
		}
		// Directories that do not exist add nothing, so the test also passes with 0 files; the
		// printed count tells how much was compared.
		qDebug () << count << "files";
	}
};

QTEST_APPLESS_MAIN (DesktopParserTest)
#include "desktopparsertest.moc"
