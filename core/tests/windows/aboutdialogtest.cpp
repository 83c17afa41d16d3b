/*
 * Checks the About dialog and the two functions behind its lists of people: ParseContributors,
 * which turns the authors XML into Contributor values, and FormatContributor, which turns one
 * value into HTML. Both are tested alone first, then through the dialog, whose widgets are found
 * by object name and compared by their text. The dialog takes a version, a plug-in manager and the
 * path of an authors file, so the tests can feed it good, broken or missing files and fake or real
 * plug-ins. The last test builds it without arguments, as the program does.
 */
#include <QtTest>
#include <QDomDocument>
#include <QLabel>
#include <QPluginLoader>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/core/fakeplugin.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/lookat.h>
#include <util/sys/sysinfo.h>
#include <windows/aboutdialog.h>

using namespace Velnor;

// Lets Contributor be the type of a test data column. The macro has to stand outside any
// namespace, so the name is written in full.
Q_DECLARE_METATYPE (Velnor::Contributor)

namespace
{
	QString Fixture (const QString& name)
	{
		return QStringLiteral (VELNOR_FIXTURE_DIR) + "/libvelnor_" + name + ".so";
	}

	// Anna, bee, Dora and Egon are the authors, and the tests index them in this order. Carl and
	// the other element sit between them to show that skipped elements do not end the walk.
	const QString Authors = R"(<?xml version="1.0" encoding="UTF-8"?>
<about>
	<contrib type="author" name="Anna" nick="an" jid="anna@example.org" email="anna@example.org">
		<roles><role>Core.</role><role>Windows.</role></roles>
		<years start="2010" end="2013"/>
	</contrib>
	<contrib type="contrib" name="Carl">
		<roles><role>Tests.</role></roles>
		<years><year>2012</year><year>2013</year></years>
	</contrib>
	<other type="author" name="Not a person"/>
	<contrib type="author" nick="bee">
		<roles/>
		<years><year>2009</year><year>2011</year><year>x</year></years>
	</contrib>
	<contrib type="author" name="Dora">
		<years start="2014" end="2012"><year>2020</year></years>
	</contrib>
	<contrib type="author" name="Egon">
		<years start="2014"><year>2016</year></years>
	</contrib>
</about>)";

	QDomDocument Parse (const QString& text)
	{
		QDomDocument doc;
		doc.setContent (text);
		return doc;
	}

	// The file is closed when the function returns, so its text is on disk before a dialog opens
	// the path.
	QString WriteFile (const QTemporaryDir& dir, const QString& text)
	{
		const auto& path = dir.filePath ("authors.xml");
		QFile file { path };
		file.open (QIODevice::WriteOnly);
		file.write (text.toUtf8 ());
		return path;
	}

	QString Separator ()
	{
		return QString (32, '-') + "\n\n";
	}

	// The Qt version compiled against and the one running may differ, so each has its own source.
	// The system name is asked for again here, which keeps the comparison valid on any machine.
	QString Header (const QString& version)
	{
		return "Velnor " + version + "\n" +
				QString { "Built with Qt %1, running with Qt %2\n" }.arg (QT_VERSION_STR, qVersion ()) +
				"Running on: " + Util::SysInfo::GetOSName () + "\n" +
				Separator ();
	}
}

class AboutDialogTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// Qt files default settings under these two names, so they are set before the first dialog
		// or plug-in manager exists.
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
	}

	// Other types and other elements are passed over; the walk goes on behind them.
	void parseContributors ()
	{
		const auto& doc = Parse (Authors);

		const auto& authors = ParseContributors (doc, "author");
		QCOMPARE (authors.size (), 4);
		QCOMPARE (authors [0].Name_, QString { "Anna" });
		QCOMPARE (authors [0].Nick_, QString { "an" });
		QCOMPARE (authors [0].Jid_, QString { "anna@example.org" });
		QCOMPARE (authors [0].Email_, QString { "anna@example.org" });
		QCOMPARE (authors [0].Roles_, (QStringList { "Core.", "Windows." }));
		// Both ends belong to the range: 2010 to 2013 gives four years.
		QCOMPARE (authors [0].Years_, (QList<int> { 2010, 2011, 2012, 2013 }));

		QCOMPARE (authors [1].Name_, QString {});
		QCOMPARE (authors [1].Nick_, QString { "bee" });
		QCOMPARE (authors [1].Roles_, QStringList {});
		// Text that is not a number counts as 0.
		QCOMPARE (authors [1].Years_, (QList<int> { 2009, 2011, 0 }));

		// A range that runs backwards is empty, and the year elements beside it are not read.
		QCOMPARE (authors [2].Name_, QString { "Dora" });
		// 2014 to 2012 yields nothing, and the 2020 beside it must not turn up instead.
		QCOMPARE (authors [2].Years_, QList<int> {});
		// Half a range is no range.
		QCOMPARE (authors [3].Years_, QList<int> { 2016 });

		const auto& contributors = ParseContributors (doc, "contrib");
		QCOMPARE (contributors.size (), 1);
		QCOMPARE (contributors [0].Name_, QString { "Carl" });
		QCOMPARE (contributors [0].Years_, (QList<int> { 2012, 2013 }));

		// A null document has no root element; the result is an empty list.
		QVERIFY (ParseContributors (QDomDocument {}, "author").isEmpty ());
	}

	// The loop cannot overflow at the largest int, and a range longer than a century is cut.
	void yearRanges_data ()
	{
		QTest::addColumn<int> ("start");
		QTest::addColumn<int> ("end");
		QTest::addColumn<int> ("count");
		QTest::addColumn<int> ("last");

		constexpr auto max = std::numeric_limits<int>::max ();
		constexpr auto min = std::numeric_limits<int>::min ();
		QTest::newRow ("2000 to 2003") << 2000 << 2003 << 4 << 2003;
		// With a count of 0 there is no last year, and the 0 in that column is never compared.
		QTest::newRow ("backwards") << 2003 << 2000 << 0 << 0;
		QTest::newRow ("up to the largest int") << max - 1 << max << 2 << max;
		// The cut keeps the start: 100 years from min end at min + 99.
		QTest::newRow ("whole int range") << min << max << 100 << min + 99;
	}

	void yearRanges ()
	{
		QFETCH (int, start);
		QFETCH (int, end);
		QFETCH (int, count);
		QFETCH (int, last);

		const auto& doc = Parse (QString { R"(<about><contrib type="author" name="A">
				<years start="%1" end="%2"/></contrib></about>)" }.arg (start).arg (end));
		// Taken as int, the difference between min and max would overflow, hence qint64. Both ends
		// count, so a difference of 99 is exactly 100 years and passes whole; from 100 on the
		// range is cut and the warning must come.
		if (static_cast<qint64> (end) - start >= 100)
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "cut" });
		// value (0) returns a temporary Contributor. Binding the reference directly to its member
		// keeps the whole object alive to the end of the function.
		const auto& years = ParseContributors (doc, "author").value (0).Years_;
		QCOMPARE (years.size (), count);
		// first () and last () must not be called on an empty list.
		if (count)
		{
			QCOMPARE (years.first (), start);
			QCOMPARE (years.last (), last);
		}
	}

	void formatContributor_data ()
	{
		QTest::addColumn<Contributor> ("contributor");
		QTest::addColumn<QString> ("html");

		// Four years without a gap are written as a range. The line break stands between the two
		// addresses, so a single address has none behind it.
		QTest::newRow ("name and nick, both addresses, a range")
				<< Contributor { "Anna", "an", "a@x.org", "anna@x.org", { "Core.", "Tabs." }, { 2010, 2011, 2012, 2013 } }
				<< "<strong>Anna aka an</strong><br/>"
					"JID: <a href=\"xmpp:a@x.org\">a@x.org</a><br />"
					"Email: <a href=\"mailto:anna@x.org\">anna@x.org</a>"
					"<ul><li>Core.</li><li>Tabs.</li></ul>Years: 2010–2013";
		// Without a name there is no "aka" either. 2009 and 2011 are two years over a span of
		// three, so they are listed one by one.
		QTest::newRow ("nick only, e-mail only, a gap")
				<< Contributor { "", "bee", "", "b@x.org", { "Docs." }, { 2009, 2011 } }
				<< "<strong>bee</strong><br/>Email: <a href=\"mailto:b@x.org\">b@x.org</a>"
					"<ul><li>Docs.</li></ul>Years: 2009, 2011";
		// Two neighbouring years are already enough for a range. The list element is written even
		// when there are no roles.
		QTest::newRow ("JID only, two years in a row")
				<< Contributor { "Carl", "", "c@x.org", "", {}, { 2012, 2013 } }
				<< "<strong>Carl</strong><br/>JID: <a href=\"xmpp:c@x.org\">c@x.org</a><ul></ul>Years: 2012–2013";
		// A single year stands alone, not as 2015–2015.
		QTest::newRow ("nothing, one year")
				<< Contributor { "", "", "", "", {}, { 2015 } }
				<< "<strong></strong><br/><ul></ul>Years: 2015";
		QTest::newRow ("no years")
				<< Contributor { "Dora", "", "", "", {}, {} }
				<< "<strong>Dora</strong><br/><ul></ul>Years: ";
		// The count of the years is what makes a range, not their order.
		QTest::newRow ("unordered")
				<< Contributor { "Egon", "", "", "", {}, { 2012, 2010, 2011 } }
				<< "<strong>Egon</strong><br/><ul></ul>Years: 2012, 2010, 2011";
	}

	void formatContributor ()
	{
		QFETCH (Contributor, contributor);
		QFETCH (QString, html);
		QCOMPARE (FormatContributor (contributor), html);
	}

	void tabs ()
	{
		QTemporaryDir dir;
		// No plug-in manager is needed: the dialog accepts a null pointer.
		AboutDialog dialog { "1.2.3", nullptr, WriteFile (dir, Authors) };
		QCOMPARE (dialog.windowTitle (), QString { "About Velnor" });
		// These object names are a contract with the dialog: findChild returns null for an unknown
		// one, and the call on it would crash the test.
		QCOMPARE (dialog.findChild<QLabel*> ("ProgramName_")->text (), QString { "Velnor 1.2.3" });
		QVERIFY (dialog.findChild<QLabel*> ("ProgramName_")->font ().bold ());

		const auto tabs = dialog.findChild<QTabWidget*> ("tabWidget");
		QStringList titles;
		for (int i = 0; i < tabs->count (); ++i)
			titles << tabs->tabText (i);
		QCOMPARE (titles, (QStringList { "About Velnor", "Authors", "Contributors",
				"Appreciations", "Licensing", "Diagnostic info" }));
		QCOMPARE (tabs->currentIndex (), 0);

		// The plain text is what the reader sees, with the markup already resolved, so these
		// checks hold whatever tags surround the names.
		const auto authors = dialog.findChild<QTextBrowser*> ("Authors_")->toPlainText ();
		QVERIFY (authors.contains ("Anna aka an"));
		QVERIFY (authors.contains ("Years: 2010–2013"));
		QVERIFY (authors.contains ("bee"));
		QVERIFY (authors.contains ("Dora"));
		QVERIFY (!authors.contains ("Carl"));
		QVERIFY (!authors.contains ("Not a person"));
		// People appear in the order of the file, not sorted.
		QVERIFY (authors.indexOf ("Anna") < authors.indexOf ("bee"));
		// The four persons apart.
		QCOMPARE (dialog.findChild<QTextBrowser*> ("Authors_")->toHtml ().count ("<hr />"), 3);

		const auto contributors = dialog.findChild<QTextBrowser*> ("Contributors_")->toPlainText ();
		QVERIFY (contributors.contains ("Carl"));
		QVERIFY (contributors.contains ("Years: 2012–2013"));
		QVERIFY (!contributors.contains ("Anna"));

		QVERIFY (dialog.findChild<QTextBrowser*> ("textBrowser_6")->toPlainText ().contains ("Boost Software License"));
	}

	// An unreadable or broken file leaves both lists empty and the rest as usual.
	void badAuthorsFile_data ()
	{
		QTest::addColumn<QString> ("text");
		// A null string marks the row in which no file is written at all; an empty string would
		// still create one.
		QTest::newRow ("missing") << QString {};
		// Anna's attributes can be read before the error is reached, yet she must not show up.
		QTest::newRow ("broken") << "<about><contrib type=\"author\" name=\"Anna\">";
	}

	void badAuthorsFile ()
	{
		QFETCH (QString, text);
		QTemporaryDir dir;
		const auto& path = text.isNull () ? dir.filePath ("none.xml") : WriteFile (dir, text);
		AboutDialog dialog { "1.2.3", nullptr, path };
		QVERIFY (dialog.findChild<QTextBrowser*> ("Authors_")->toPlainText ().isEmpty ());
		QVERIFY (dialog.findChild<QTextBrowser*> ("Contributors_")->toPlainText ().isEmpty ());
		// The heading is followed by the list and two line ends. With no manager the list is
		// empty, which leaves three line ends in a row, and the heading for adapted plug-ins is
		// left out.
		QCOMPARE (dialog.findChild<QPlainTextEdit*> ("DiagInfo_")->toPlainText (),
				Header ("1.2.3") + "Normal plugins:\n\n\n");
	}

	// Diagnostic texts in plug-in order, then the plug-ins with a library and those without one.
	void diagnostics_data ()
	{
		QTest::addColumn<bool> ("withAdapted");
		QTest::newRow ("libraries only") << false;
		QTest::newRow ("an adapted one") << true;
	}

	void diagnostics ()
	{
		QFETCH (bool, withAdapted);

		TestSupport::FakePluginsManager pm;
		std::vector<std::unique_ptr<QPluginLoader>> loaders;
		// Added out of alphabetical order on purpose, as the expected text below runs Good,
		// Settable, Wizard.
		for (const auto& name : { "wizard", "good", "settable" })
		{
			loaders.push_back (std::make_unique<QPluginLoader> (Fixture (name)));
			const auto plugin = loaders.back ()->instance ();
			// instance () returns null when the library cannot be loaded; the loader's own message
			// then says why.
			QVERIFY2 (plugin, qPrintable (loaders.back ()->errorString ()));
			pm.AddPlugin (plugin);
			// The path decides the section: a plug-in with one is listed as normal, with the path
			// in brackets, and one without as adapted.
			pm.SetLibraryPath (plugin, Fixture (name));
		}
		TestSupport::FakePlugin adapted { "org.Velnor.Tests.Adapted", "Adapted" };
		if (withAdapted)
			pm.AddPlugin (&adapted);

		AboutDialog dialog { "1.2.3", &pm, {} };
		// Good has no diagnostic text, so it appears in the list but gets no section of its own.
		auto expected = Header ("1.2.3") +
				"Diag info for Settable:\nDiagnostics of Settable\n" + Separator () +
				"Diag info for Wizard:\nDiagnostics of Wizard\n" + Separator () +
				"Normal plugins:\n"
				"* Good (" + Fixture ("good") + ")\n"
				"* Settable (" + Fixture ("settable") + ")\n"
				"* Wizard (" + Fixture ("wizard") + ")\n\n";
		if (withAdapted)
			expected += "Adapted plugins:\n* Adapted\n\n";
		QCOMPARE (dialog.findChild<QPlainTextEdit*> ("DiagInfo_")->toPlainText (), expected);
	}

	// The core's own plug-in has no library of its own.
	void diagnosticsOfTheCore ()
	{
		PluginManager pm { Core::Instance (), {}, nullptr };
		// The real manager needs its steps in this order: loaders first, then Init, then the
		// dialog that lists the result.
		pm.CreateLoaders ({ Fixture ("good") });
		pm.Init (false);

		AboutDialog dialog { "1.2.3", &pm, {} };
		// Only the end is compared, as this test is about the two lists. The core shows up as
		// Velnor among the adapted plug-ins.
		QVERIFY (dialog.findChild<QPlainTextEdit*> ("DiagInfo_")->toPlainText ().endsWith (
				"Normal plugins:\n* Good (" + Fixture ("good") + ")\n\nAdapted plugins:\n* Velnor\n\n"));
		pm.Release ();
	}

	// The program's own dialog reads the core's authors resource.
	void coreResource ()
	{
		// Made with new because WA_DeleteOnClose lets close () free the dialog; an object on the
		// stack would be destroyed twice.
		const auto dialog = new AboutDialog;
		dialog->setAttribute (Qt::WA_DeleteOnClose);
		// The two literals are joined at compile time, so VELNOR_VERSION must be a string literal.
		// More text may follow the version.
		QVERIFY (dialog->findChild<QLabel*> ("ProgramName_")->text ().startsWith ("Velnor " VELNOR_VERSION));
		QVERIFY (!dialog->findChild<QTextBrowser*> ("Authors_")->toPlainText ().isEmpty ());
		QVERIFY (!dialog->findChild<QTextBrowser*> ("Contributors_")->toPlainText ().isEmpty ());
		TestSupport::LookAt (dialog);
		// The dialog belongs to Qt from here on and must not be used again.
		dialog->close ();
	}
};

QTEST_MAIN (AboutDialogTest)
#include "aboutdialogtest.moc"
