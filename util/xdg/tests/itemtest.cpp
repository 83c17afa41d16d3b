/*
 * Writes small desktop entries to disk, reads them back with Item::FromDesktopFile and checks the
 * getters, equality, debug text and Execute (); SplitExec is also tested by itself. Read () puts
 * its files into one directory under a new number each time, so tests do not overwrite each
 * other's. Execute () gets a fake core proxy: a command really starts a script that records its
 * arguments, while a URL goes to the fake entity manager, which records the call.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <util/xdg/item.h>
#include <util/xdg/execcommand.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>

using namespace Velnor;
using namespace Velnor::Util::XDG;

class ItemTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	int Counter_ = 0;

	Item_ptr Read (const QByteArray& body)
	{
		const auto& path = Dir_.filePath (QString::number (++Counter_) + ".desktop");
		QFile file { path };
		if (!file.open (QIODevice::WriteOnly))
			qFatal ("cannot write %s", qPrintable (path));
		file.write ("[Desktop Entry]\n" + body);
		// Closing writes out the buffered data; without it the item could be read from an
		// incomplete file.
		file.close ();
		return Item::FromDesktopFile (path);
	}
private slots:
	void localizedNames ()
	{
		// The second plain Name line replaces the first, and only the first element of its list
		// counts, so the plain name is A, not "A;Second".
		const auto& item = Read ("Name=A\nName[de_DE]=B\nName=A;Second\n"
				"GenericName[de]=G\nComment=C\nComment[fr]=F\n");
		QVERIFY (item->IsValid ());
		QCOMPARE (item->GetName ("de_DE"), "B");
		// Languages are matched as a whole: "de" does not find de_DE but falls back to the plain
		// name. GenericName has no plain value, so "de_DE" gives an empty string below.
		QCOMPARE (item->GetName ("de"), "A");
		QCOMPARE (item->GetName ({}), "A");
		QCOMPARE (item->GetGenericName ("de"), "G");
		QCOMPARE (item->GetGenericName ("de_DE"), QString {});
		QCOMPARE (item->GetComment ("fr"), "F");
		QCOMPARE (item->GetComment ("it"), "C");

		// A localised name alone makes the item valid, though other languages then get an empty
		// name.
		const auto& onlyDe = Read ("Name[de]=C\n");
		QVERIFY (onlyDe->IsValid ());
		QCOMPARE (onlyDe->GetName ("fr"), QString {});

		QVERIFY (!Read ("Comment=x\n")->IsValid ());
	}

	void kinds_data ()
	{
		QTest::addColumn<QByteArray> ("body");
		QTest::addColumn<int> ("type");
		QTest::addColumn<QString> ("command");

		QTest::newRow ("application") << QByteArray { "Type=Application\nExec=foo %U\nURL=u\n" }
				<< static_cast<int> (Type::Application) << "foo %U";
		QTest::newRow ("url") << QByteArray { "Type=URL\nExec=foo\nURL=http://x/\n" }
				<< static_cast<int> (Type::URL) << "http://x/";
		QTest::newRow ("directory") << QByteArray { "Type=Directory\nExec=foo\n" }
				<< static_cast<int> (Type::Directory) << QString {};
		QTest::newRow ("link") << QByteArray { "Type=Link\nURL=http://x/\n" }
				<< static_cast<int> (Type::Other) << QString {};
		QTest::newRow ("lower case") << QByteArray { "Type=application\nExec=foo\n" }
				<< static_cast<int> (Type::Other) << QString {};
		QTest::newRow ("no type") << QByteArray { "Exec=foo\n" }
				<< static_cast<int> (Type::Other) << QString {};
		// Semicolons separate list items in an entry, yet the command must come back whole.
		QTest::newRow ("; in exec") << QByteArray { "Type=Application\nExec=sh -c 'a;b'\n" }
				<< static_cast<int> (Type::Application) << "sh -c 'a;b'";
	}

	void kinds ()
	{
		QFETCH (QByteArray, body);
		QFETCH (int, type);
		QFETCH (QString, command);

		const auto& item = Read ("Name=N\n" + body);
		QCOMPARE (static_cast<int> (item->GetType ()), type);
		QCOMPARE (item->GetCommand (), command);
		// The ID is the command in every row, the empty ones included.
		QCOMPARE (item->GetPermanentID (), command);
	}

	void fields ()
	{
		const auto& item = Read ("Name=N\nType=Application\nPath=/tmp\nIcon=foo.png;bar\n"
				"Categories=A;X-B;A;\nNoDisplay=TRUE\n");
		QCOMPARE (item->GetWorkingDirectory (), "/tmp");
		QCOMPARE (item->GetIconName (), "foo.png");
		QCOMPARE (item->GetCategories (), (QStringList { "A", "X-B", "A" }));
		QVERIFY (item->IsHidden ());
		QVERIFY (Read ("Name=N\nNoDisplay=true\n")->IsHidden ());
		QVERIFY (!Read ("Name=N\nNoDisplay=1\n")->IsHidden ());
		// A key without a value gives one empty category; a missing key gives none.
		QCOMPARE (Read ("Name=N\nCategories=\n")->GetCategories (), QStringList { QString {} });
		QCOMPARE (Read ("Name=N\n")->GetCategories (), QStringList {});
	}

	void unopenable ()
	{
		QVERIFY_EXCEPTION_THROWN (Item::FromDesktopFile (Dir_.filePath ("missing.desktop")), std::runtime_error);
	}

	void equality ()
	{
		const auto& a = Read ("Name=N\nType=Application\nExec=x\n");
		// Counter_ still names a's file, so b is read from the same bytes. Another Read () before
		// this line would break that.
		const auto& b = Item::FromDesktopFile (Dir_.filePath (QString::number (Counter_) + ".desktop"));
		// Only a gets an icon, so equality has to ignore it.
		a->SetIcon (QIcon { QPixmap { 4, 4 } });
		QVERIFY (*a == *b);
		QVERIFY (*a != *Read ("Name=N\nType=Application\nExec=y\n"));
	}

	void debugPrint ()
	{
		QString text;
		QDebug { &text } << *Read ("Name=N\nType=Application\nExec=x\n");
		// The item has one name only, since the order of several QHash entries is not fixed. The
		// final space comes from QDebug's automatic spacing.
		QCOMPARE (text, QString { "DesktopItem\n{\n\tNames: QHash((\"\", \"N\"))\n\tGenericNames: QHash()"
				"\n\tComments: QHash()\n\tCategories: ()\n\tCommand: \"x\"\n\tWorkingDir: \"\""
				"\n\tIconName: \"\"\n\tHidden: false\n}\n " });
	}

	void splitExec_data ()
	{
		QTest::addColumn<QString> ("exec");
		QTest::addColumn<QStringList> ("expected");

		QTest::newRow ("field code") << "foo %U --bar" << QStringList { "foo", "--bar" };
		QTest::newRow ("embedded %c") << "foo --name=%c" << QStringList { "foo", "--name=" };
		QTest::newRow ("%k") << "foo %k" << QStringList { "foo" };
		// Dropping the only field code leaves an empty list, which is a valid result and not a
		// failure.
		QTest::newRow ("only field code") << "%U" << QStringList {};
		QTest::newRow ("%%") << "foo 100%% %%u" << QStringList { "foo", "100%", "%u" };
		QTest::newRow ("spaces") << "  foo   a  " << QStringList { "foo", "a" };
		QTest::newRow ("quoted program") << "\"/a b/c\" x" << QStringList { "/a b/c", "x" };
		// There are two passes: string escapes turn the four backslashes before e into two, then
		// the quoting rules turn these into one. \x is no known escape and stays.
		QTest::newRow ("quoted escapes") << "\"a\\\"b\\`c\\$d\\\\\\\\e\" \"\\x\""
				<< QStringList { "a\"b`c$d\\e", "\\x" };
		QTest::newRow ("empty quoted") << "foo \"\"" << QStringList { "foo", "" };
		QTest::newRow ("quote inside word") << "foo a\"b c\"d" << QStringList { "foo", "ab cd" };
		QTest::newRow ("field code quoted") << "foo \"%U\"" << QStringList { "foo", "%U" };
		// \s becomes a space before the words are split, so it separates a and b outside quotes
		// but not c and d inside.
		QTest::newRow ("string escape") << "foo a\\sb \"c\\sd\"" << QStringList { "foo", "a", "b", "c d" };
		QTest::newRow ("single quotes") << "sh -c 'a;b'" << QStringList { "sh", "-c", "'a;b'" };
	}

	void splitExec ()
	{
		QFETCH (QString, exec);
		QFETCH (QStringList, expected);
		const auto& parts = SplitExec (exec);
		QVERIFY (parts);
		QCOMPARE (*parts, expected);
	}

	void splitExecUnterminated ()
	{
		QVERIFY (!SplitExec ("foo \"bar"));
		QVERIFY (!SplitExec ("foo \"bar\\\""));
	}

	void execute_data ()
	{
		QTest::addColumn<QByteArray> ("args");
		QTest::addColumn<QStringList> ("expected");

		QTest::newRow ("field codes") << QByteArray { "%U --bar --name=%c %k" }
				<< QStringList { "--bar", "--name=" };
		QTest::newRow ("quoted") << QByteArray { "\"a b\" 'c d' 50%%" }
				<< QStringList { "a b", "'c", "d'", "50%" };
		QTest::newRow ("semicolons") << QByteArray { "\"a;b\" c;d" }
				<< QStringList { "a;b", "c;d" };
		// The file holds two backslashes before the inner quote: the first pass leaves one, which
		// then escapes the quote, giving x"y.
		QTest::newRow ("escaped quote") << QByteArray { "\"x\\\\\"y\" \"p\\\\\\\\q\"" }
				<< QStringList { "x\"y", "p\\q" };
	}

	// The fixture script, copied under a directory with a space, records its argv.
	void execute ()
	{
		QFETCH (QByteArray, args);
		QFETCH (QStringList, expected);

		QTemporaryDir work;
		const auto& binDir = work.filePath ("dir with space");
		QVERIFY (QDir {}.mkpath (binDir));
		const auto& script = binDir + "/rec.sh";
		QVERIFY (QFile::copy (XDG_FIXTURES "/recordargv.sh", script));

		const auto& item = Read ("Name=N\nType=Application\nPath=" + work.path ().toUtf8 () +
				"\nExec=\"" + script.toUtf8 () + "\" " + args + "\n");
		item->Execute (TestSupport::FakeCoreProxy::Make ());

		const auto& out = work.filePath ("argv");
		// The script may still be running when Execute () returns, so its file is polled for.
		QTRY_VERIFY_WITH_TIMEOUT (QFile::exists (out), 10000);
		QFile file { out };
		QVERIFY (file.open (QIODevice::ReadOnly));
		auto lines = QString::fromUtf8 (file.readAll ()).split ('\n');
		// Each argument ends with a line feed, so the split leaves one empty string at the end; it
		// is checked and removed before the comparison.
		QCOMPARE (lines.takeLast (), QString {});
		QCOMPARE (lines, expected);
	}

	void executeFailures ()
	{
		const auto& proxy = TestSupport::FakeCoreProxy::Make ();

		// All three failures end in a warning, not an exception.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unable to start.*/nonexistent/prog" });
		Read ("Name=N\nType=Application\nExec=/nonexistent/prog a\n")->Execute (proxy);

		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unterminated quote" });
		Read ("Name=N\nType=Application\nExec=\"/bin/true\n")->Execute (proxy);

		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "don't know how to execute this type of app" });
		Read ("Name=N\nType=Directory\n")->Execute (proxy);
	}

	void executeUrl ()
	{
		const auto& proxy = TestSupport::FakeCoreProxy::Make ();
		const auto em = proxy->GetFakeEntityManager ();
		em->Dispatch_ = false;

		Read ("Name=N\nType=URL\nURL=http://example.org/a b\n")->Execute (proxy);
		QCOMPARE (em->HandleCalls_.size (), 1);
		const auto& e = em->HandleCalls_.first ().Entity_;
		QCOMPARE (e.Payload_.toUrl (), QUrl { "http://example.org/a%20b" });
		QCOMPARE (static_cast<int> (e.Parameters_), 0x208);
		QVERIFY (e.Location_.isEmpty ());
		QVERIFY (e.Mime_.isEmpty ());
		QCOMPARE (em->HandleCalls_.first ().Desired_, nullptr);
	}
};

QTEST_MAIN (ItemTest)
#include "itemtest.moc"
