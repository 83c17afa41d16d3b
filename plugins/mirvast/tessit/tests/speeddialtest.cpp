/*
 * Opens tabs in a fake browser and reads the speed-dial page back from the web view. One plug-in,
 * host and history store serve the whole run, so init resets the list mode and the history, and
 * tests compare counters with their earlier values. With the static list on, a tab shows the
 * custom sites; otherwise a ViewHandler waits for the history statistics and writes the page if
 * they suffice. Some tests use PageWriter or ViewHandler directly to reach cases that a tab of the
 * host does not offer.
 */
#include <QtTest>
#include <QLineEdit>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryFile>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/mirvast/fakebrowserwidget.h>
#include <tests/support/mirvast/fakehistorystore.h>
#include <tests/support/mirvast/fakemirvasthostplugin.h>
#include <tests/support/mirvast/fakemirvastproxy.h>
#include <tests/support/loopbackhttpserver.h>
#include "customsitesmanager.h"
#include "imagecache.h"
#include "pagewriter.h"
#include "plugin.h"
#include "viewhandler.h"
#include "xmlsettingsmanager.h"

using namespace Velnor;
using namespace Velnor::Mirvast;
using namespace Velnor::Mirvast::Tessit;
using TestSupport::FakeMirvastHostPlugin;

namespace
{
	// These three strings must appear in the page character for character, so even a changed space
	// in the page writer's markup fails the test.
	const QString PageStart = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
			"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"><html xmlns=\"http://www.w3.org/1999/xhtml\">";
	const QString CellStart = "<td style=\"max-width: 180px; min-width: 180px; width: 180px;\">";
	const QString ImageEnd = "width=\"160\" height=\"90\" class=\"thumbimage centered\"/>";
	// Visits page i once, i days ago, so its weight is ln (i + 1) and the highest number ranks
	// first. The addresses are not site roots, so the list of sites takes nothing away from the
	// list of pages.
	void FillHistory (TestSupport::FakeHistoryStore& store, int pages, const QString& title = "Page %1")
	{
		History_t items;
		for (int i = 1; i <= pages; ++i)
			items.append ({ title.arg (i), QDateTime::currentDateTime ().addDays (-i),
					QString { "http://s%1.test/page" }.arg (i) });
		store.SetItems (items);
	}

	QWebFrame* Frame (QWidget *tab)
	{
		return FakeMirvastHostPlugin::GetView (tab)->page ()->mainFrame ();
	}

	// The handler is a child of the view and deletes itself when its work is done, so false means
	// that the tab's outcome is settled.
	bool HasHandler (QWidget *tab)
	{
		return FakeMirvastHostPlugin::GetView (tab)->findChild<ViewHandler*> ();
	}

	// The titles in document order, the pages before the sites. toPlainText gives what the user
	// sees, with escaped markup turned back into characters.
	QStringList CellTitles (QWidget *tab)
	{
		QStringList titles;
		for (const auto& p : Frame (tab)->findAllElements ("p.thumbtext"))
			titles << p.toPlainText ();
		return titles;
	}

	QStringList Headings (QWidget *tab)
	{
		QStringList headings;
		for (const auto& th : Frame (tab)->findAllElements ("th"))
			headings << th.toPlainText ();
		return headings;
	}

	void SetStatic (bool on)
	{
		XmlSettingsManager::Instance ().setProperty ("UseStaticList", on);
	}
}

/** The speed-dial page in the tabs of the fake browser, with the plug-in's
 * real parts: the statistics, the page, the address line and the custom list.
 */
class SpeedDialTest : public QObject
{
	Q_OBJECT

	Plugin Plugin_;
	// Destroyed explicitly in cleanupTestCase, before the plug-in is released.
	std::unique_ptr<FakeMirvastHostPlugin> Host_;
	std::shared_ptr<TestSupport::FakeHistoryStore> History_;
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		QCoreApplication::setApplicationName ("velnor");
		Plugin_.Init (TestSupport::FakeCoreProxy::Make ());
		Host_ = std::make_unique<FakeMirvastHostPlugin> ("org.Velnor.Test.Mirvast");
		Host_->AddPlugin (&Plugin_);
		History_ = Host_->GetHistory ();
	}

	void cleanupTestCase ()
	{
		// The tabs go first, so no view is still using the speed dial when Release drops its
		// cache.
		Host_.reset ();
		Plugin_.Release ();
	}

	void init ()
	{
		SetStatic (false);
		History_->SetItems ({});
	}

	void writtenPageIsWellFormedXhtml ()
	{
		// Titles and addresses hold the characters that XML reserves; a single one left unescaped
		// would make the page malformed.
		const Entries_t entries
		{
			{ QUrl { "http://a.test/?q=1&r=<2>" }, "<b>A & B</b>" },
			{ QUrl { "http://b.test/" }, "B \"quoted\"" }
		};
		// The second group has neither heading nor entries, so the markup for an empty group is
		// checked too.
		const auto& page = PageWriter::Write ({ { "Top <pages>", entries }, { {}, {} } },
				{}, ImageCache::GetThumbSize ());
		QVERIFY (page.startsWith (PageStart));

		QTemporaryFile file;
		QVERIFY (file.open ());
		file.write (page.toUtf8 ());
		// xmllint opens the file by its name while it is still open here, so the text must have
		// left the buffer.
		file.flush ();
		QProcess xmllint;
		// Checks that the page is well-formed, not that it obeys the DTD, and --nonet keeps the
		// tool from fetching that DTD. The test needs xmllint to be installed.
		xmllint.start ("xmllint", { "--noout", "--nonet", file.fileName () });
		QVERIFY (xmllint.waitForFinished (60000));
		QVERIFY2 (xmllint.exitCode () == 0, xmllint.readAllStandardError ().constData ());

		QVERIFY (page.contains (CellStart));
		QVERIFY (page.contains (ImageEnd));
	}

	void emptyCellsAreSmall ()
	{
		Entries_t entries;
		for (int i = 0; i < 8; ++i)
			entries.append ({ QUrl { QString { "http://s%1.test/" }.arg (i) }, QString { "Site %1" }.arg (i) });
		const auto& page = PageWriter::Write ({ { "Top pages", entries }, { "Top sites", entries } },
				{}, ImageCache::GetThumbSize ());
		// Sixteen placeholders: a few hundred bytes each.
		QVERIFY2 (page.size () < 16384, qPrintable (QString::number (page.size ())));

		// Each is the transparent thumbnail itself.
		const QString prefix { "src=\"data:image/png;base64," };
		const auto start = page.indexOf (prefix) + prefix.size ();
		// A missing prefix gives indexOf -1, so start would be one less than the length of the
		// prefix.
		QVERIFY (start >= prefix.size ());
		const auto& base64 = page.mid (start, page.indexOf ('"', start) - start).toLatin1 ();
		const auto& decoded = QImage::fromData (QByteArray::fromBase64 (base64), "PNG");
		QImage clear { ImageCache::GetThumbSize (), QImage::Format_ARGB32 };
		clear.fill (Qt::transparent);
		// Both images are compared in one pixel format, as the decoder may choose another for a
		// transparent PNG.
		QCOMPARE (decoded.convertToFormat (QImage::Format_ARGB32), clear);
	}

	void historyPageInATab ()
	{
		// One page more than a list holds: page 9 weighs ln 10, about 2.30, and comes first, while
		// page 1 with ln 2, about 0.69, drops out.
		FillHistory (*History_, 9, "<i>Title %1</i>");
		const auto tab = Host_->OpenTab ();
		QTRY_COMPARE_WITH_TIMEOUT (Headings (tab), (QStringList { "Top pages", "Top sites" }), 30000);
		// Markup in a title is text.
		const auto& titles = CellTitles (tab);
		// Eight pages and eight sites.
		QCOMPARE (titles.size (), 16);
		QVERIFY (titles.contains ("<i>Title 9</i>"));
		QCOMPARE (Frame (tab)->findAllElements ("i").count (), 0);
		// The oldest visit weighs most.
		QCOMPARE (titles.first (), QString { "<i>Title 9</i>" });
		Host_->CloseTab (0);
	}

	void noPage_data ()
	{
		QTest::addColumn<int> ("pages");
		QTest::addColumn<bool> ("loadFirst");
		QTest::addColumn<bool> ("withProxy");

		// Seven entries are one short of the eight that the history page needs. The other two rows
		// have enough history and fail for the reason in their name.
		QTest::newRow ("7 top pages") << 7 << false << true;
		QTest::newRow ("tab loads first") << 8 << true << true;
		QTest::newRow ("no browser proxy") << 8 << false << false;
	}

	void noPage ()
	{
		QFETCH (int, pages);
		QFETCH (bool, loadFirst);
		QFETCH (bool, withProxy);

		FillHistory (*History_, pages);
		TestSupport::LoopbackHttpServer server;
		QVERIFY (server.Start ());
		server.SetResponse ("/own", TestSupport::LoopbackHttpServer::HtmlPage (200,
				"<html><body><p id='own'>Own page</p></body></html>"));
		// The store counts over the whole run, so the loads of earlier tests are subtracted.
		const auto loads = History_->GetLoadCount ();

		if (!withProxy)
			Plugin_.initPlugin (nullptr);
		// The store waits until the tab has started its own load.
		History_->Block ();
		const auto tab = Host_->OpenTab (loadFirst ? server.GetUrl ("/own") : QUrl {});
		// Waits until the computation is held inside the store. Without a proxy the store is not
		// asked, and waiting for it would time out.
		if (withProxy)
			QTRY_COMPARE_WITH_TIMEOUT (History_->GetEnteredCount (), loads + 1, 30000);
		if (loadFirst)
			QTRY_VERIFY_WITH_TIMEOUT (!server.GetRequests ().isEmpty (), 30000);
		History_->Unblock ();
		// Gives the later tests their proxy back; the tab opened above keeps the one it was given.
		Plugin_.initPlugin (Host_->GetProxy ());

		// Missing headings prove something only once the handler is gone, as until then the page
		// might still be written.
		QTRY_VERIFY_WITH_TIMEOUT (!HasHandler (tab), 30000);
		QCOMPARE (History_->GetLoadCount (), loads + (withProxy ? 1 : 0));
		QVERIFY (Headings (tab).isEmpty ());
		if (loadFirst)
			QTRY_VERIFY_WITH_TIMEOUT (!Frame (tab)->findFirstElement ("#own").isNull (), 30000);
		Host_->CloseTab (Host_->TabCount () - 1);
	}

	void customList_data ()
	{
		QTest::addColumn<int> ("count");
		QTest::addColumn<int> ("shown");

		// A list of the user's own is cut at eight but needs no minimum, unlike the history: three
		// sites give three cells, and none still gives a page.
		QTest::newRow ("ten") << 10 << 8;
		QTest::newRow ("three") << 3 << 3;
		QTest::newRow ("empty") << 0 << 0;
	}

	void customList ()
	{
		QFETCH (int, count);
		QFETCH (int, shown);

		const auto sites = Plugin_.GetCustomSitesManager ();
		// The sites stay in the shared manager from one data row to the next, so the list is
		// emptied first.
		sites->GetModel ()->removeRows (0, sites->GetModel ()->rowCount ());
		QStringList expected;
		for (int i = 0; i < count; ++i)
		{
			sites->addRequested ({}, { QString { "Site %1" }.arg (i), QString { "http://c%1.test/" }.arg (i) });
			if (i < shown)
				expected << QString { "Site %1" }.arg (i);
		}
		SetStatic (true);

		// Written at once, before any event loop.
		const auto tab = Host_->OpenTab ();
		// The static page has a single heading, and its text is empty.
		QTRY_COMPARE_WITH_TIMEOUT (Headings (tab), QStringList { QString {} }, 30000);
		QCOMPARE (CellTitles (tab), expected);
		QCOMPARE (Frame (tab)->findAllElements ("td").count (), shown);
		// The number of rows is the same for 0, 3 and 8 cells.
		QCOMPARE (Frame (tab)->findAllElements ("tr").count (), 2);
		Host_->CloseTab (Host_->TabCount () - 1);
	}

	void oneSnapshotFillsTwoTabs ()
	{
		TestSupport::LoopbackHttpServer server;
		QVERIFY (server.Start ());
		server.SetResponse ("/shown", TestSupport::LoopbackHttpServer::HtmlPage (200,
				"<html><body style='background: blue'>Shown</body></html>"));
		const auto& url = server.GetUrl ("/shown");

		const auto sites = Plugin_.GetCustomSitesManager ();
		sites->GetModel ()->removeRows (0, sites->GetModel ()->rowCount ());
		sites->addRequested ({}, { "Shown", url.toString () });
		SetStatic (true);

		QSignalSpy spy { Plugin_.GetImageCache (), &ImageCache::gotSnapshot };
		const auto first = Host_->OpenTab ();
		// Opened before events are processed, so the snapshot asked for by the first tab is still
		// pending.
		const auto second = Host_->OpenTab ();
		// An image's id is the hash of its address with seed 0, the same number that names the
		// snapshot's file. By it a finished snapshot finds its place in the page.
		const auto& selector = "img[id='" + QString::number (qHash (url, 0)) + "']";
		const auto& placeholder = Frame (first)->findFirstElement (selector).attribute ("src");
		QVERIFY (!placeholder.isEmpty ());

		// Snapshots of earlier tests' pages may come first.
		const auto got = [&spy, &url]
		{
			// Searches the recorded signals for this address, as counting them could stop at
			// another page's snapshot.
			return std::any_of (spy.begin (), spy.end (),
					[&url] (const QList<QVariant>& args) { return args.at (0).toUrl () == url; });
		};
		QTRY_VERIFY_WITH_TIMEOUT (got (), 60000);
		for (const auto tab : { first, second })
		{
			const auto& src = Frame (tab)->findFirstElement (selector).attribute ("src");
			QVERIFY (src.startsWith ("data:image/png;base64,"));
			QVERIFY (src != placeholder);
		}
		// Both tabs were served by one load.
		QCOMPARE (server.GetRequests ().size (), 1);
		Host_->CloseTab (Host_->TabCount () - 1);
		Host_->CloseTab (Host_->TabCount () - 2);
	}

	void addressLine_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("after");
		QTest::addColumn<bool> ("focused");

		// An empty line and "about:blank" count as a new tab: the line is cleared and gets the
		// focus. Another address is left alone, and the focus stays where it was.
		QTest::newRow ("about:blank") << "about:blank" << "" << true;
		QTest::newRow ("empty") << "" << "" << true;
		QTest::newRow ("other address") << "http://kept.test/" << "http://kept.test/" << false;
	}

	void addressLine ()
	{
		QFETCH (QString, text);
		QFETCH (QString, after);
		QFETCH (bool, focused);

		SetStatic (true);
		// The handler is made by hand to give the line its text first.
		TestSupport::FakeBrowserWidget widget;
		widget.show ();
		widget.UrlEdit ()->setText (text);
		// The view gets the focus first, so that a later focus on the address line must be the
		// handler's doing.
		widget.GetView ()->setFocus ();
		// The view owns the handler, so nothing is deleted here. The null proxy does no harm, as
		// the static list needs no history.
		new ViewHandler { widget.GetView (), &widget, Plugin_.GetImageCache (),
				Plugin_.GetCustomSitesManager (), nullptr };
		QTRY_VERIFY_WITH_TIMEOUT (!widget.GetView ()->page ()->mainFrame ()->findFirstElement ("th").isNull (), 30000);
		QTRY_COMPARE_WITH_TIMEOUT (widget.focusWidget () == widget.UrlEdit (), focused, 30000);
		QCOMPARE (widget.UrlEdit ()->text (), after);
		if (!focused)
		{
			// The focus comparison above can succeed at once in this case, so pending events get a
			// chance to move the focus before it is checked again.
			QCoreApplication::processEvents ();
			QCOMPARE (widget.focusWidget (), widget.GetView ());
		}
	}

	void widgetWithoutAddressLine ()
	{
		SetStatic (true);
		// This kind of tab has no address line to clear or focus; the page must still be written.
		const auto tab = Host_->OpenTab ({}, FakeMirvastHostPlugin::TabKind::Bare);
		QTRY_COMPARE_WITH_TIMEOUT (Headings (tab), QStringList { QString {} }, 30000);
		Host_->CloseTab (Host_->TabCount () - 1);
	}

	void addressLineStepEndsWithTheWidget ()
	{
		SetStatic (true);
		// Kept apart from the browser widget, so that the view and its handler outlive the widget
		// deleted below.
		QWebView view;
		auto widget = new TestSupport::FakeBrowserWidget;
		new ViewHandler { &view, widget, Plugin_.GetImageCache (), Plugin_.GetCustomSitesManager (), nullptr };
		delete widget;
		// The step would run at the next pass of the event loop.
		for (int i = 0; i < 10; ++i)
			QCoreApplication::processEvents ();
		// The page was written when the handler was made, so it is there although the widget is
		// gone. The passes above would have run a leftover step on the deleted address line.
		QVERIFY (!view.page ()->mainFrame ()->findFirstElement ("th").isNull ());
	}
};

QTEST_MAIN (SpeedDialTest)
#include "speeddialtest.moc"
