/*
 * Checks how the operating system is described: Windows versions from a numeric value, and Linux
 * from os-release, the output of an lsb command or a distribution's release file. The Linux tests
 * build a temporary directory in place of /etc and pass a shell command of their own, so their
 * results do not depend on the host. One test asks about the running system and expects Linux. The
 * sources are tried in a fixed order, and later tests look at each of them alone.
 */
#include <QtTest>
#include <QTemporaryDir>
#include <util/sys/sysinfo.h>
#include <util/sys/osrelease.h>

using namespace Velnor::Util::SysInfo;

using FileMap = QMap<QString, QByteArray>;

class SysInfoTest : public QObject
{
	Q_OBJECT

	// A fake /etc with the given files.
	static std::unique_ptr<QTemporaryDir> MakeEtc (const FileMap& files)
	{
		// The directory is deleted together with the returned pointer, so a caller keeps it while
		// its files are read. Null means that a file could not be written.
		auto dir = std::make_unique<QTemporaryDir> ();
		for (auto i = files.begin (); i != files.end (); ++i)
		{
			QFile file { dir->path () + '/' + i.key () };
			if (!file.open (QIODevice::WriteOnly))
				return {};
			file.write (i.value ());
		}
		return dir;
	}
private slots:
	void windowsTable_data ()
	{
		QTest::addColumn<int> ("value");
		QTest::addColumn<QString> ("version");

		const QList<QPair<int, QString>> table
		{
			{ 0x0002, "95" }, { 0x0003, "98" }, { 0x0004, "Me" }, { 0x000f, "9x/Me" },
			{ 0x0010, "NT 4.x" }, { 0x0020, "2000" }, { 0x0030, "XP" }, { 0x0040, "2003" },
			{ 0x0080, "Vista" }, { 0x0090, "7" }, { 0x00a0, "8" }, { 0x00b0, "8.1" },
			{ 0x00c0, "10" }, { 0x00f0, "NT-based" }
		};
		for (const auto& [value, version] : table)
			QTest::addRow ("0x%04x", value) << value << version;
	}

	void windowsTable ()
	{
		QFETCH (int, value);
		QFETCH (QString, version);

		const auto& info = GetWindowsOSInfo (value);
		QCOMPARE (info.OsName_, QStringLiteral ("Windows"));
		QCOMPARE (info.OsFlavour_, QStringLiteral ("Windows"));
		QCOMPARE (info.CpuArch_, QStringLiteral ("x86_64"));
		QCOMPARE (info.OsVersion_, version);
	}

	void windowsUnknown_data ()
	{
		QTest::addColumn<int> ("value");
		QTest::newRow ("0x0001") << 0x0001;
		QTest::newRow ("0x0000") << 0x0000;
		// This value shares bits with 0x00c0 and 0x00f0 from the table but is still unknown:
		// values are matched whole, not by mask.
		QTest::newRow ("0x00d0") << 0x00d0;
		QTest::newRow ("0x0100") << 0x0100;
	}

	void windowsUnknown ()
	{
		QFETCH (int, value);
		const auto& info = GetWindowsOSInfo (value);
		QCOMPARE (info.CpuArch_, QStringLiteral ("Unknown arch"));
		QCOMPARE (info.OsName_, QStringLiteral ("Unknown OS"));
		QCOMPARE (info.OsFlavour_, QStringLiteral ("Unknown OS"));
		QCOMPARE (info.OsVersion_, QStringLiteral ("Unknown version"));
	}

	void constructors ()
	{
		const OSInfo four { "arch", "flavour", "name", "version" };
		QCOMPARE (four.CpuArch_, QStringLiteral ("arch"));
		QCOMPARE (four.OsFlavour_, QStringLiteral ("flavour"));
		QCOMPARE (four.OsName_, QStringLiteral ("name"));
		QCOMPARE (four.OsVersion_, QStringLiteral ("version"));

		const OSInfo three { "arch", "name", "version" };
		// Without a flavour the name is used for it, so the three-argument form gives "name"
		// twice.
		QCOMPARE (three.OsFlavour_, QStringLiteral ("name"));
	}

	void runningSystem ()
	{
		const auto& info = GetOSInfo ();
		QCOMPARE (info.OsFlavour_, QStringLiteral ("Linux"));
		QVERIFY (!info.OsName_.isEmpty ());
		QVERIFY (!info.OsVersion_.isEmpty ());
		QCOMPARE (GetOSName (), info.OsName_ + ' ' + info.OsVersion_);
	}

	void parseOsRelease_data ()
	{
		QTest::addColumn<QByteArray> ("contents");
		QTest::addColumn<QString> ("key");
		QTest::addColumn<QString> ("value");

		QTest::newRow ("double quotes") << QByteArray { "NAME=\"Debian GNU/Linux\"\n" } << "NAME" << "Debian GNU/Linux";
		// Inside single quotes the double quotes and the dollar sign are plain characters.
		QTest::newRow ("single quotes") << QByteArray { "NAME='A \"b\" $c'\n" } << "NAME" << "A \"b\" $c";
		QTest::newRow ("unquoted") << QByteArray { "ID=debian" } << "ID" << "debian";
		// The file holds a\"b\\c\$d\n between double quotes. The backslash goes before a quote, a
		// backslash and a dollar sign, but stays before n, which does not become a line break.
		QTest::newRow ("escapes") << QByteArray { "X=\"a\\\"b\\\\c\\$d\\n\"" } << "X" << "a\"b\\c$d\\n";
		QTest::newRow ("unquoted word ends at a blank") << QByteArray { "NAME=Foo, Bar" } << "NAME" << "Foo,";
		QTest::newRow ("crlf and blanks") << QByteArray { "  VERSION=\"12\"  \r\n" } << "VERSION" << "12";
		QTest::newRow ("utf-8") << QByteArray { "NAME=\"Ubuntu \xc3\xa9\"" } << "NAME" << QString::fromUtf8 ("Ubuntu \xc3\xa9");
		QTest::newRow ("later wins") << QByteArray { "A=1\nA=2\n" } << "A" << "2";
	}

	void parseOsRelease ()
	{
		QFETCH (QByteArray, contents);
		QFETCH (QString, key);
		QFETCH (QString, value);
		QCOMPARE (ParseOsRelease (contents).value (key), value);
	}

	void parseOsReleaseSkips ()
	{
		// Each line but the last is skipped for its own reason: a comment, an empty key, a key
		// starting with a digit, a blank in the key, an unclosed quote, no equals sign. GOOD comes
		// last, so it also shows that the open quote does not swallow the lines after it.
		const auto& fields = ParseOsRelease ("# NAME=comment\n"
				"=novalue\n"
				"1BAD=x\n"
				"BAD KEY=x\n"
				"UNTERMINATED=\"abc\n"
				"NOEQUALS\n"
				"GOOD=yes\n");
		QCOMPARE (fields.keys (), QStringList { "GOOD" });
	}

	void linuxDescription_data ()
	{
		QTest::addColumn<FileMap> ("files");
		QTest::addColumn<QString> ("lsbCommand");
		QTest::addColumn<QString> ("expected");

		// This command prints nothing and fails, so the release files are asked next.
		const QString noLsb { "exit 1" };
		// All three sources could answer here; the pretty name wins over both the command and
		// debian_version.
		QTest::newRow ("os-release pretty name")
				<< FileMap { { "os-release", "NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n"
						"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n" },
						{ "debian_version", "12.4\n" } }
				<< "echo lsb"
				<< "Debian GNU/Linux 12 (bookworm)";
		// An empty pretty name counts as missing, and NAME and VERSION are joined with a blank.
		QTest::newRow ("os-release empty pretty name")
				<< FileMap { { "os-release", "PRETTY_NAME=\"\"\nNAME=Fedora\nVERSION=\"39 (Workstation)\"\n" } }
				<< noLsb
				<< "Fedora 39 (Workstation)";
		// Without NAME and VERSION the joined text is a single blank, which must not be taken as
		// an answer.
		QTest::newRow ("os-release without names falls back")
				<< FileMap { { "os-release", "ID=thing\n" } }
				<< "echo '\"Thing OS 2\"'"
				<< "Thing OS 2";
		QTest::newRow ("lsb_release, quotes removed")
				<< FileMap {}
				<< "echo '\"Ubuntu 22.04.3 LTS\"'"
				<< "Ubuntu 22.04.3 LTS";
		// Both files exist, so the result shows their order. The text is trimmed and put in
		// brackets after the distribution's name.
		QTest::newRow ("debian before redhat")
				<< FileMap { { "debian_version", "  12.4\n" }, { "redhat-release", "Red Hat 9" } }
				<< noLsb
				<< "Debian GNU/Linux (12.4)";
		// This release file already names its distribution, so the trimmed text is used as it
		// stands.
		QTest::newRow ("redhat alone, no name")
				<< FileMap { { "redhat-release", "\tCentOS Stream release 9\n" } }
				<< noLsb
				<< "CentOS Stream release 9";
		QTest::newRow ("nothing at all")
				<< FileMap {}
				<< noLsb
				<< "Linux";
	}

	void linuxDescription ()
	{
		QFETCH (FileMap, files);
		QFETCH (QString, lsbCommand);
		QFETCH (QString, expected);

		const auto etc = MakeEtc (files);
		QVERIFY (etc);
		QCOMPARE (GetLinuxDescription (etc->path (), lsbCommand), expected);

		const auto& info = GetLinuxOSInfo (etc->path (), lsbCommand);
		QCOMPARE (info.OsName_, expected);
		QCOMPARE (info.OsFlavour_, QStringLiteral ("Linux"));
	}

	void readOsRelease ()
	{
		const auto empty = MakeEtc ({});
		QVERIFY (ReadOsRelease (empty->path ()).isNull ());

		const auto blank = MakeEtc ({ { "os-release", "ID=x\n" } });
		// A present file without names gives a blank, while a missing file gives a null string; a
		// caller has to handle both.
		QCOMPARE (ReadOsRelease (blank->path ()), QStringLiteral (" "));
	}

	void releaseFileHead ()
	{
		QByteArray longText (2000, 'a');
		// Only the first 1024 bytes count: index 1023 is the last one kept, and the 'c' at index
		// 1024 must not appear. The result holds 1023 times 'a' and one 'b'.
		longText [1023] = 'b';
		longText [1024] = 'c';
		const auto etc = MakeEtc ({ { "gentoo-release", longText } });
		QCOMPARE (ReadReleaseFile (etc->path ()),
				"Gentoo Linux (" + QString (1023, 'a') + "b)");

		// The length is given because the constructor would otherwise stop at the zero byte: 4
		// characters, the zero and 4 more make 9. The reader must end its text at that zero.
		const auto nul = MakeEtc ({ { "lfs-release", QByteArray { "11.3\0junk", 9 } } });
		QCOMPARE (ReadReleaseFile (nul->path ()), QStringLiteral ("LFS (11.3)"));

		const auto none = MakeEtc ({});
		QVERIFY (ReadReleaseFile (none->path ()).isNull ());
	}

	void lsbCommand_data ()
	{
		QTest::addColumn<QString> ("command");
		QTest::addColumn<QString> ("expected");
		QTest::newRow ("quoted") << "printf '\"Debian GNU/Linux 12\"\\n'" << "Debian GNU/Linux 12";
		// The pause splits the output, so the query has to collect until the command ends and not
		// return after the first piece.
		QTest::newRow ("in pieces") << "printf 'Arch '; sleep 0.2; printf 'Linux\\n'" << "Arch Linux";
		QTest::newRow ("silent") << "true" << QString {};
		// The redirection and the semicolon above work only because the command goes through a
		// shell.
		QTest::newRow ("missing command") << "velnor-no-such-command-xyz 2>/dev/null" << QString {};
	}

	void lsbCommand ()
	{
		QFETCH (QString, command);
		QFETCH (QString, expected);
		const auto& descr = QueryLsbDescription (command, 5000);
		QCOMPARE (descr, expected);
		// An empty and a null QString compare as equal, so null is checked separately.
		QCOMPARE (descr.isNull (), expected.isNull ());
	}
};

QTEST_GUILESS_MAIN (SysInfoTest)
#include "sysinfotest.moc"
