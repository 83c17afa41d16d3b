/*
 * Drives a SettingsTab over fake plug-ins that have real settings dialogs, and checks its grid of
 * buttons, page list, search, apply and cancel, page requests and tool bar. Before each test
 * init() builds new plug-ins, registers them with the fake manager and makes the tab last;
 * cleanup() takes it all down, tab first. Which plug-in hosts which follows from two sets of class
 * names: one is listed under another when its Classes_ share a name with the other's Expected_.
 * The tests act through slots, buttons and bar actions, then read the tab's entries back.
 */
#include <memory>
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <QtTest>
#include <interfaces/ihavesettings.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ipluginready.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/faketabsplugin.h>
#include <tests/support/homesettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>
#include "windows/settingstab.h"

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	/** A plug-in with a settings dialog of the given pages, each one line edit
	 * bound to the property "<page>Text"; it may host and be hosted.
	 */
	class SettablePlugin : public FakeTabsPlugin
						 , public IHaveSettings
						 , public IPlugin2
						 , public IPluginReady
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IHaveSettings Velnor::IPlugin2 Velnor::IPluginReady)
	public:
		// The dialog gets this object as a raw pointer, so it is declared before Dialog_ and
		// destroyed after it.
		std::unique_ptr<HomeSettingsManager> Manager_;
		XmlSettingsDialog_ptr Dialog_;
		QSet<QByteArray> Classes_;
		QSet<QByteArray> Expected_;

		// The id names both the settings store and the XML file, so plug-ins alive at the same
		// time need different ids. The directory is shared by all tests, and each init() writes
		// the files anew.
		SettablePlugin (const QByteArray& id, const QString& name, const QStringList& pages, const QString& dir)
		: FakeTabsPlugin { id, name }
		, Manager_ { std::make_unique<HomeSettingsManager> ("settings-" + id) }
		, Dialog_ { std::make_shared<Util::XmlSettingsDialog> () }
		{
			QString doc = "<settings>";
			// One arg() call fills every %1: the page "Baz" gets the property "BazText", the
			// default "Baz value" and the field label "Baz field", which testSearch() looks for.
			for (const auto& page : pages)
				doc += QString { R"(<page><label value="%1"/><item type="lineedit" property="%1Text" default="%1 value">)"
						R"(<label value="%1 field"/></item></page>)" }.arg (page);
			doc += "</settings>";

			const auto& path = dir + "/" + id + ".xml";
			QFile file { path };
			file.open (QIODevice::WriteOnly);
			file.write (doc.toUtf8 ());
			// Closing flushes the text to disk before the dialog reads it back by path.
			file.close ();
			Dialog_->RegisterObject (Manager_.get (), path);
		}

		XmlSettingsDialog_ptr GetSettingsDialog () const override
		{
			return Dialog_;
		}

		QSet<QByteArray> GetPluginClasses () const override
		{
			return Classes_;
		}

		QSet<QByteArray> GetExpectedPluginClasses () const override
		{
			return Expected_;
		}

		void AddPlugin (QObject*) override
		{
		}
	};

	// Matches the whole text and gives null when no button has it. A name wrapped over several
	// lines holds line breaks, so testGrid() picks that button by index.
	QToolButton* Button (SettingsTab& tab, const QString& text)
	{
		for (const auto button : tab.findChildren<QToolButton*> ())
			if (button->text () == text)
				return button;
		return nullptr;
	}

	// Asks the bar for its current actions on every call, since a pointer kept over a rebuild of
	// the bar could be stale.
	QAction* BarAction (SettingsTab& tab, const QString& text)
	{
		for (const auto action : tab.GetToolBar ()->actions ())
			if (action->text () == text)
				return action;
		return nullptr;
	}

	using Entries_t = QList<QPair<QString, bool>>;
}

class SettingsTabTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
	std::unique_ptr<FakePluginsManager> PM_;
	FakeCoreProxy_ptr Proxy_;
	// Core_ hosts Single_; Host_ hosts Sub_ and Single_; Bee_ neither hosts nor is hosted. Plain_
	// has no settings and so gets no button.
	std::unique_ptr<SettablePlugin> Core_, Host_, Sub_, Single_, Bee_;
	std::unique_ptr<FakePlugin> Plain_;
	std::unique_ptr<SettingsTab> Tab_;
private slots:
	void initTestCase ()
	{
		// File names beginning with "vnicons:" resolve under the core directory from here on. This
		// runs once, before the first init() makes a tab.
		QDir::addSearchPath ("vnicons", VELNOR_CORE_DIR);
	}

	void init ()
	{
		PM_ = std::make_unique<FakePluginsManager> ();
		Proxy_ = FakeCoreProxy::Make (PM_.get ());

		Core_ = std::make_unique<SettablePlugin> ("core", "Velnor", QStringList { "General" }, Dir_.path ());
		Core_->Expected_ = { "org.Velnor.Core.Plugins/1.0" };
		Host_ = std::make_unique<SettablePlugin> ("host", "Host", QStringList { "Accounts" }, Dir_.path ());
		Host_->Expected_ = { "org.Host.Plugins" };
		Sub_ = std::make_unique<SettablePlugin> ("sub", "Foo Bar", QStringList { "Bar", "Baz" }, Dir_.path ());
		Sub_->Classes_ = { "org.Host.Plugins" };
		Single_ = std::make_unique<SettablePlugin> ("single", "Quux Bar", QStringList { "Bar" }, Dir_.path ());
		Single_->Classes_ = { "org.Host.Plugins", "org.Velnor.Core.Plugins/1.0" };
		Bee_ = std::make_unique<SettablePlugin> ("bee", "Bee with a Supercalifragilisticexpialidocious name",
				QStringList { "Sound" }, Dir_.path ());
		Plain_ = std::make_unique<FakePlugin> ("plain", "Plain");

		// Host_ is registered before Bee_, yet testGrid() expects Bee_ first, so the grid does not
		// follow this order.
		for (const auto plugin : std::initializer_list<QObject*> { Core_.get (), Host_.get (), Sub_.get (),
					Single_.get (), Bee_.get (), Plain_.get () })
			PM_->AddPlugin (plugin);

		Tab_ = std::make_unique<SettingsTab> (Proxy_, Core_.get ());
		Tab_->Initialize ();
	}

	void cleanup ()
	{
		// The tab was given the proxy and the core plug-in, so it goes before both; the proxy goes
		// before the manager it was made with.
		Tab_.reset ();
		Core_.reset ();
		Host_.reset ();
		Sub_.reset ();
		Single_.reset ();
		Bee_.reset ();
		Plain_.reset ();
		Proxy_.reset ();
		PM_.reset ();
	}

	void testGrid ()
	{
		QStringList titles;
		for (const auto box : Tab_->findChildren<QGroupBox*> ())
			titles << box->title ();
		QCOMPARE (titles, (QStringList { "Velnor", "General plugins" }));

		// Hosted sub-plug-ins have no button of their own.
		QCOMPARE (Tab_->GetEntries (), (QStringList { "Velnor", "Bee with a Supercalifragilisticexpialidocious name", "Host" }));

		const auto bee = Tab_->findChildren<QToolButton*> ().at (1);
		const auto& lines = bee->text ().split ('\n');
		QCOMPARE (lines.size (), 5);
		// The name has five words and the text five lines. The long word falls on the line at
		// index 3 and is cut with an ellipsis, while the last word stays whole.
		QVERIFY (lines.at (3).endsWith (QChar { 0x2026 }));
		QCOMPARE (lines.at (4), QString { "name" });
		QCOMPARE (bee->width (), 96);
		// A name of one word makes a button as high as the one with five lines, so the grid stays
		// even.
		QCOMPARE (Button (*Tab_, "Host")->height (), bee->height ());
		QVERIFY (!bee->icon ().isNull ());
	}

	void testPagesOfHostAndSubPlugins ()
	{
		Tab_->showSettingsFor (Host_.get ());
		QCOMPARE (Tab_->GetShownPlugin (), Host_.get ());
		// The host's own page goes by its title alone. A hosted plug-in with two pages gets "name:
		// page" for each, and one with a single page just its name. The flag is true throughout as
		// no search is active.
		QCOMPARE (Tab_->GetPageEntries (), (Entries_t { { "Accounts", true }, { "Foo Bar: Bar", true },
					{ "Foo Bar: Baz", true }, { "Quux Bar", true } }));
		QVERIFY (BarAction (*Tab_, "Back"));

		// A sub-plug-in's entry shows its own dialog at that page.
		const auto cats = Tab_->findChild<QTreeWidget*> ();
		// Item 2 is "Foo Bar: Baz" in the list above. Making it current from code changes the
		// dialog as a user's selection would.
		cats->setCurrentItem (cats->topLevelItem (2));
		QVERIFY (Tab_->isAncestorOf (Sub_->Dialog_.get ()));
		QVERIFY (!Tab_->isAncestorOf (Host_->Dialog_.get ()));
		// The tab itself is not shown here, so isVisible() would be false whatever the tab did;
		// isVisibleTo() ignores that.
		QVERIFY (Sub_->Dialog_->isVisibleTo (Tab_.get ()));

		BarAction (*Tab_, "Back")->trigger ();
		QVERIFY (Tab_->GetPageEntries ().isEmpty ());
		QVERIFY (!Tab_->GetShownPlugin ());

		// The core lists the plug-ins declaring the core's class too.
		Tab_->showSettingsFor (Core_.get ());
		// Single_ declares both classes and is listed under both hosts; Sub_ declares only the
		// host's and is absent here.
		QCOMPARE (Tab_->GetPageEntries (), (Entries_t { { "General", true }, { "Quux Bar", true } }));

		// A plug-in without settings leaves the shown one in place.
		Tab_->showSettingsFor (Plain_.get ());
		QCOMPARE (Tab_->GetShownPlugin (), Core_.get ());
	}

	void testSearch ()
	{
		Tab_->showSettingsFor (Host_.get ());
		// This label exists only on the second page of Sub_. The host's button stays enabled for a
		// match in a plug-in it hosts, though its own page has none.
		Tab_->handleSearch ("Baz field");
		QVERIFY (Button (*Tab_, "Host")->isEnabled ());
		QVERIFY (!Button (*Tab_, "Velnor")->isEnabled ());
		QCOMPARE (Tab_->GetPageEntries (), (Entries_t { { "Accounts", false }, { "Foo Bar: Bar", false },
					{ "Foo Bar: Baz", true }, { "Quux Bar", false } }));

		// Shown again, the entries keep the search's marks.
		Tab_->showSettingsFor (Host_.get ());
		QCOMPARE (Tab_->GetPageEntries ().at (2), (QPair<QString, bool> { "Foo Bar: Baz", true }));
		QCOMPARE (Tab_->GetPageEntries ().at (0), (QPair<QString, bool> { "Accounts", false }));

		// An empty search lifts the marks from buttons and page entries alike.
		Tab_->handleSearch ({});
		for (const auto button : Tab_->findChildren<QToolButton*> ())
			QVERIFY (button->isEnabled ());
		for (const auto& entry : Tab_->GetPageEntries ())
			QVERIFY (entry.second);
	}

	void testApplyAndCancel ()
	{
		Tab_->showSettingsFor (Bee_.get ());
		const auto edit = Bee_->Dialog_->findChild<QLineEdit*> ();
		QVERIFY (edit);
		QCOMPARE (edit->text (), QString { "Sound value" });

		edit->setText ("edited");
		// Going back neither saves nor drops the edit. The pointer stays usable because the
		// dialog, held by Bee_, owns the field.
		BarAction (*Tab_, "Back")->trigger ();
		Tab_->showSettingsFor (Bee_.get ());
		QCOMPARE (edit->text (), QString { "edited" });

		BarAction (*Tab_, "Apply")->trigger ();
		QCOMPARE (Bee_->Manager_->property ("SoundText").toString (), QString { "edited" });

		edit->setText ("discarded");
		// Cancel returns to the value last applied, "edited", and not to the default "Sound
		// value".
		BarAction (*Tab_, "Cancel")->trigger ();
		QCOMPARE (edit->text (), QString { "edited" });
		QCOMPARE (Bee_->Manager_->property ("SoundText").toString (), QString { "edited" });
	}

	void testButtonsAndPageRequests ()
	{
		Button (*Tab_, "Host")->click ();
		QCOMPARE (Tab_->GetShownPlugin (), Host_.get ());

		// A plug-in's manager asking for a page opens the tab and shows it.
		Bee_->Manager_->ShowSettingsPage ("nothing");
		// Only the page request is recorded, not the click before it. No page is called "nothing",
		// and the plug-in is shown all the same.
		QCOMPARE (Core_->Requested_, QByteArrayList { "org.Velnor.SettingsPane" });
		QCOMPARE (Tab_->GetShownPlugin (), Bee_.get ());

		// The slot finds its plug-in in the sender's "SettableObject" property, so it is reached
		// through a signal. Any signal would do; this one is easy to fire by a change of name.
		QObject noObject;
		connect (&noObject, &QObject::objectNameChanged, Tab_.get (), &SettingsTab::handleSettingsForObject);
		// Has to come before the signal, and fails the test if the warning never appears.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "empty object" });
		noObject.setObjectName ("x");
		QCOMPARE (Tab_->GetShownPlugin (), Bee_.get ());

		QObject settable;
		settable.setProperty ("SettableObject", QVariant::fromValue<QObject*> (Host_.get ()));
		connect (&settable, &QObject::objectNameChanged, Tab_.get (), &SettingsTab::handleSettingsForObject);
		settable.setObjectName ("y");
		QCOMPARE (Tab_->GetShownPlugin (), Host_.get ());
	}

	// Back and a plug-in's settings rebuild the bar: the old fields go, the text stays.
	void testBarHoldsOneSearchField ()
	{
		// Counts over all widgets of the application, so a field that left the bar but was not
		// deleted still counts.
		const auto liveFields = []
		{
			int count = 0;
			for (const auto widget : QApplication::allWidgets ())
				if (widget->objectName () == "SearchText")
					++count;
			return count;
		};
		const auto bar = Tab_->GetToolBar ();

		// Before the tab's own first field comes.
		for (int i = 0; i < 50; ++i)
			QMetaObject::invokeMethod (Tab_.get (), "handleBackRequested");
		bool later = false;
		// Keeps the event loop running for 1.5 seconds, so that delayed work from the 50 calls is
		// done before the count.
		QTimer::singleShot (1500, [&later] { later = true; });
		QTRY_VERIFY_WITH_TIMEOUT (later, 10000);
		QCOMPARE (liveFields (), 1);
		QCOMPARE (bar->actions ().size (), 1);
		QVERIFY (qobject_cast<QWidgetAction*> (bar->actions ().first ()));

		const auto edit = bar->findChild<QLineEdit*> ("SearchText");
		QVERIFY (edit);
		edit->setText ("Baz");
		for (int i = 0; i < 50; ++i)
		{
			Tab_->showSettingsFor (Host_.get ());
			BarAction (*Tab_, "Back")->trigger ();
		}
		// No event loop is run between the rounds, so old fields merely queued for deletion would
		// still be counted here.
		QCOMPARE (liveFields (), 1);
		QCOMPARE (bar->actions ().size (), 1);
		// The field is looked up again because the one that took the text was replaced on the way.
		QCOMPARE (bar->findChild<QLineEdit*> ("SearchText")->text (), QString { "Baz" });
		QCOMPARE (bar->findChildren<QWidgetAction*> ().size (), 1);

		Tab_->showSettingsFor (Host_.get ());
		QStringList texts;
		for (const auto action : bar->actions ())
			texts << (action->isSeparator () ? "|" : qobject_cast<QWidgetAction*> (action) ? "search" : action->text ());
		QCOMPARE (texts, (QStringList { "Back", "|", "Apply", "Cancel", "search" }));
		QCOMPARE (liveFields (), 1);
		auto owned = bar->findChildren<QAction*> (QString {}, Qt::FindDirectChildrenOnly);
		// QToolBar makes this action itself, so it is left out of the count. Besides the search
		// action just one more may belong to the bar, which shows that rebuilds leave nothing
		// behind.
		owned.removeAll (bar->toggleViewAction ());
		QCOMPARE (owned.size (), 2);
	}

	void testSearchBoxAndScreenshot ()
	{
		// The field is made with a delay, so the test waits for it.
		QTRY_VERIFY_WITH_TIMEOUT (Tab_->GetToolBar ()->findChild<QLineEdit*> ("SearchText"), 3000);

		// Without this variable the test ends here; the pictures are extra output and nothing is
		// compared with them.
		const auto& shot = qEnvironmentVariable ("VELNOR_SCREENSHOT_DIR");
		if (shot.isEmpty ())
			return;

		QWidget window;
		const auto layout = new QVBoxLayout { &window };
		layout->addWidget (Tab_->GetToolBar ());
		layout->addWidget (Tab_.get ());
		window.resize (800, 500);
		window.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&window));
		QTest::qWait (200);
		window.grab ().save (shot + "/settings-grid.png");

		Tab_->showSettingsFor (Host_.get ());
		QTest::qWait (200);
		window.grab ().save (shot + "/settings-host.png");
		// The layout made both widgets children of the window. They are taken out again, or the
		// window would delete the tab at the end of the scope while Tab_ still owns it.
		layout->removeWidget (Tab_.get ());
		Tab_->setParent (nullptr);
		Tab_->GetToolBar ()->setParent (nullptr);
	}
};

QTEST_MAIN (SettingsTabTest)
#include "settingstabtest.moc"
