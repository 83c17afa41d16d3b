/*
 * Checks how the new-tab menu is built from the tab classes that plug-ins announce: order,
 * submenus, accelerators, automatic opening and the hiding of single-instance entries. Fake
 * plug-ins record the classes they are asked to open in Requested_, and menus are compared as
 * lists of texts. Flags that stop automatic opening live in the settings, so init empties the
 * store and the host list before each test, and managers made by Make share one settings object
 * within a test.
 */
#include <memory>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>
#include <tests/support/core/faketabsplugin.h>
#include <tests/support/homesettingsmanager.h>
#include "windows/newtabmenumanager.h"

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	// Separators become "-", so one comparison covers the order, the accelerator markers and the
	// grouping.
	QStringList Texts (const QMenu *menu)
	{
		QStringList result;
		for (const auto action : menu->actions ())
			result << (action->isSeparator () ? QStringLiteral ("-") : action->text ());
		return result;
	}

	// The text has to match exactly, with any accelerator marker; null when no entry with a
	// submenu has it.
	QMenu* SubMenu (const QMenu *menu, const QString& text)
	{
		for (const auto action : menu->actions ())
			if (action->menu () && action->text () == text)
				return action->menu ();
		return nullptr;
	}

	QAction* Find (const QMenu *menu, const QString& text)
	{
		for (const auto action : menu->actions ())
			if (action->text () == text)
				return action;
		return nullptr;
	}
}

class NewTabMenuTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<HomeSettingsManager> Settings_;
	QObjectList Hosts_;
	QSet<QByteArray> HostClasses_;

	std::unique_ptr<NewTabMenuManager> Make ()
	{
		// The manager gets a plain pointer to the settings, so it has to go before cleanup resets
		// them. As a local of the test it does.
		return std::make_unique<NewTabMenuManager> (Settings_.get (),
				[this] (const QSet<QByteArray>& classes)
				{
					// Evaluated when the manager asks, so a test may fill Hosts_ and HostClasses_
					// after Make. One shared class is enough for the hosts to be returned.
					return classes.intersects (HostClasses_) ? Hosts_ : QObjectList {};
				});
	}
private slots:
	void init ()
	{
		// Emptied before the settings manager is made: a flag left from an earlier run would keep
		// the "first start" row of testAutoOpen from opening its tab.
		QSettings { "VelnorTest", "newtab" }.clear ();
		Settings_ = std::make_unique<HomeSettingsManager> ("newtab");
		Hosts_.clear ();
		HostClasses_.clear ();
	}

	void cleanup ()
	{
		Settings_.reset ();
	}

	void testOrderAndSubmenus ()
	{
		auto mgr = Make ();
		FakeTabsPlugin zeta { "z", "Zeta", { MakeTabClass ("zt", "Zebra") } };
		// Two listed classes put this plug-in into a submenu under its own name, whereas one class
		// goes straight into the menu. The third has no features and must appear nowhere.
		FakeTabsPlugin multi { "m", "Multi", { MakeTabClass ("m1", "One"), MakeTabClass ("m2", "Another"),
				MakeTabClass ("m3", "Hidden", NoTabFeatures) } };
		FakeTabsPlugin alpha { "a", "Alpha", { MakeTabClass ("at", "Apple") } };

		mgr->AddObject (&zeta);
		mgr->AddObject (&multi);
		mgr->AddObject (&alpha);
		// Adding the same plug-in twice must not duplicate its entry.
		mgr->AddObject (&alpha);

		const auto menu = mgr->GetNewTabMenu ();
		// Accelerator markers take part in the comparison.
		QCOMPARE (Texts (menu), (QStringList { "&Zebra", "A&pple", "Multi" }));
		const auto sub = SubMenu (menu, "Multi");
		QVERIFY (sub);
		// Letters are shared between the submenu and the menu around it: "Another" takes the A
		// here, so "Apple", added later, has to use its p.
		QCOMPARE (Texts (sub), (QStringList { "&Another", "&One" }));

		const auto apple = Find (menu, "A&pple");
		// The action carries the plug-in and the class to open; triggering it leads to the request
		// checked below.
		QCOMPARE (apple->property ("PluginObj").value<QObject*> (), &alpha);
		QCOMPARE (apple->property ("TabClass").toByteArray (), QByteArray { "at" });
		QCOMPARE (apple->toolTip (), QString { "Apple tab" });

		apple->trigger ();
		QCOMPARE (alpha.Requested_, QByteArrayList { "at" });
	}

	void testAccelerators_data ()
	{
		QTest::addColumn<QStringList> ("names");
		QTest::addColumn<QStringList> ("expected");

		// The first character not yet used gets the marker, and D and d are different. "Downloads"
		// takes D, "Dictionary" i and "Did" d, which leaves "Di" without a marker.
		QTest::newRow ("case matters") << QStringList { "Downloads", "Dictionary", "Did", "Di" }
				<< QStringList { "&Downloads", "D&ictionary", "Di&d", "Di" };
		// A space can be taken like a letter: "ab" uses a, "a b" the space and "ba" b, so nothing
		// is left for "b a".
		QTest::newRow ("spaces count") << QStringList { "ab", "a b", "ba", "b a" }
				<< QStringList { "&ab", "a& b", "&ba", "b a" };
	}

	void testAccelerators ()
	{
		QFETCH (QStringList, names);
		QFETCH (QStringList, expected);

		QSet<QChar> used;
		QStringList result;
		for (const auto& name : names)
			result << NewTabMenuManager::AddAccelerator (name, used);
		QCOMPARE (result, expected);
	}

	void testSeparatorBounds ()
	{
		auto mgr = Make ();
		FakeTabsPlugin a { "a", "A", { MakeTabClass ("x", "Mm") } };
		mgr->AddObject (&a);
		// The search for the sorted place ends at the separator: "Zz" comes after "Mm" but still
		// goes above the line, not to the end of the menu.
		mgr->GetNewTabMenu ()->addSeparator ();
		FakeTabsPlugin b { "b", "B", { MakeTabClass ("y", "Zz") } };
		mgr->AddObject (&b);
		QCOMPARE (Texts (mgr->GetNewTabMenu ()), (QStringList { "&Mm", "&Zz", "-" }));
	}

	void testSubPlugins ()
	{
		auto mgr = Make ();
		FakeTabsPlugin host { "h", "Host", { MakeTabClass ("ht", "Home") } };
		Hosts_ = { &host };
		HostClasses_ = { "org.Host.Plugins" };
		FakeTabsSubPlugin sub1 { "s1", "Sub1", { MakeTabClass ("s1", "Chat") } };
		sub1.PluginClasses_ = { "org.Host.Plugins" };
		FakeTabsSubPlugin sub2 { "s2", "Sub2", { MakeTabClass ("s2", "Browse") } };
		sub2.PluginClasses_ = { "org.Host.Plugins" };
		// No host offers the class this one asks for, so its tab must not be listed at all.
		FakeTabsSubPlugin orphan { "o", "Orphan", { MakeTabClass ("o", "Lost") } };
		orphan.PluginClasses_ = { "org.Nobody" };

		mgr->AddObject (&host);
		mgr->AddObject (&sub1);
		mgr->AddObject (&sub2);
		mgr->AddObject (&orphan);

		const auto menu = mgr->GetNewTabMenu ();
		// The host's own tab stays at the top level; the submenu under the host's name holds the
		// tabs of its sub-plug-ins, sorted whatever order they were added in.
		QCOMPARE (Texts (menu), (QStringList { "&Home", "Host" }));
		QCOMPARE (Texts (SubMenu (menu, "Host")), (QStringList { "&Browse", "&Chat" }));
	}

	void testAutoOpen_data ()
	{
		QTest::addColumn<int> ("features");
		QTest::addColumn<bool> ("hidden");
		QTest::addColumn<int> ("opened");
		QTest::addColumn<bool> ("listed");

		QTest::newRow ("first start") << int { OpenOnRequest | AutoOpen } << false << 1 << true;
		QTest::newRow ("hidden") << int { OpenOnRequest | AutoOpen } << true << 0 << true;
		// Without OpenOnRequest the class is neither opened nor listed, even though it asks for
		// automatic opening.
		QTest::newRow ("not openable") << int { AutoOpen } << false << 0 << false;
	}

	void testAutoOpen ()
	{
		QFETCH (int, features);
		QFETCH (bool, hidden);
		QFETCH (int, opened);
		QFETCH (bool, listed);

		// The key joins the plug-in's id and the class id: "p" and "auto" give "Hidep|auto".
		const auto& key = NewTabMenuManager::HideKey ("p", "auto");
		QCOMPARE (key, QString { "Hidep|auto" });
		if (hidden)
			Settings_->setProperty (key.toLatin1 (), true);

		auto mgr = Make ();
		FakeTabsPlugin p { "p", "P", { MakeTabClass ("auto", "Auto", TabClassFeatures (features)) } };
		mgr->AddObject (&p);
		QCOMPARE (p.Requested_.size (), opened);
		QCOMPARE (mgr->GetNewTabMenu ()->actions ().size (), listed ? 1 : 0);
		// Set by the manager after opening in the first row, and by the test itself in the second.
		if (listed)
			QCOMPARE (Settings_->property (key.toLatin1 ()).toBool (), true);

		// The next start opens nothing.
		auto next = Make ();
		// The same id and classes give the same key, so this plug-in meets the flag that the first
		// manager left in the shared settings.
		FakeTabsPlugin again { "p", "P", p.Classes_ };
		next->AddObject (&again);
		QCOMPARE (again.Requested_.size (), 0);
	}

	void testSingleInstance ()
	{
		auto mgr = Make ();
		const auto& info = MakeTabClass ("s", "Single", OpenOnRequest | SingleInstance);
		FakeTabsPlugin p { "p", "P", { info, MakeTabClass ("o", "Other") } };
		// Uses the class id "s" like the other two plug-ins here, so entries can be told apart
		// only by class and owner together.
		FakeTabsPlugin q { "q", "Q", { MakeTabClass ("s", "Same class") } };
		mgr->AddObject (&p);
		mgr->AddObject (&q);

		const auto menu = mgr->GetNewTabMenu ();
		const auto sub = SubMenu (menu, "P");
		QCOMPARE (Texts (menu), (QStringList { "P", "S&ame class" }));
		QCOMPARE (Texts (sub), (QStringList { "&Other", "&Single" }));

		// Inside a plug-in's submenu it stays while the tab is open.
		FakeTab tab { info, &p };
		mgr->SingleAdded (&tab);
		QCOMPARE (Texts (sub), (QStringList { "&Other", "&Single" }));

		FakeTabsPlugin solo { "solo", "Solo", { MakeTabClass ("s", "Solo tab", OpenOnRequest | SingleInstance) } };
		mgr->AddObject (&solo);
		const auto action = Find (menu, "S&olo tab");
		QVERIFY (action);
		action->trigger ();
		QCOMPARE (solo.Requested_, QByteArrayList { "s" });
		// Triggering already takes a single-instance entry out of the menu, before any tab has
		// been reported.
		QVERIFY (!menu->actions ().contains (action));

		FakeTab soloTab { solo.Classes_.first (), &solo };
		// Closing the tab brings the entry back to its sorted place, with the accelerator it had.
		mgr->SingleRemoved (&soloTab);
		QCOMPARE (Texts (menu), (QStringList { "P", "S&ame class", "S&olo tab" }));
		QCOMPARE (Settings_->property ("Hidesolo|s").toBool (), true);

		// Added by the tab manager: only this owner's action goes.
		mgr->SingleAdded (&soloTab);
		QCOMPARE (Texts (menu), (QStringList { "P", "S&ame class" }));
		mgr->SingleRemoved (&soloTab);
		QCOMPARE (Texts (menu), (QStringList { "P", "S&ame class", "S&olo tab" }));

		// Nothing recorded: a warning and no change.
		FakeTab stray { MakeTabClass ("x", "X", OpenOnRequest | SingleInstance), &q };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no hidden action for" });
		mgr->SingleRemoved (&stray);
		QCOMPARE (Texts (menu), (QStringList { "P", "S&ame class", "S&olo tab" }));
	}

	void testExportedActions_data ()
	{
		QTest::addColumn<QList<QStringList>> ("groups");
		QTest::addColumn<QStringList> ("expected");

		// Groups of one action are gathered into a single block that comes first, so "d" moves up
		// beside "a"; the larger group follows behind a separator.
		QTest::newRow ("merged singles") << QList<QStringList> { { "a" }, { "b", "c" }, { "d" } }
				<< QStringList { "New tab", "-", "a", "d", "-", "b", "c" };
		// Empty groups must not leave a separator behind.
		QTest::newRow ("only empty") << QList<QStringList> { {}, {} }
				<< QStringList { "New tab" };
		QTest::newRow ("no singles") << QList<QStringList> { { "a", "b" } }
				<< QStringList { "New tab", "-", "a", "b" };
	}

	void testExportedActions ()
	{
		QFETCH (QList<QStringList>, groups);
		QFETCH (QStringList, expected);

		auto mgr = Make ();
		// Declared after the manager, so it is destroyed first and its actions leave the menus
		// while those still exist.
		QObject owner;
		QList<QList<QAction*>> actions;
		for (const auto& group : groups)
		{
			actions << QList<QAction*> {};
			for (const auto& text : group)
				actions.last () << new QAction { text, &owner };
		}
		mgr->AddExportedActions (actions);
		QCOMPARE (Texts (mgr->GetAdditionalMenu ()), expected);
	}

	void testRepeatedAdditionalMenu ()
	{
		auto mgr = Make ();
		QAction a { "a" };
		mgr->AddExportedActions ({ { &a } });

		const auto first = mgr->GetAdditionalMenu ();
		const auto second = mgr->GetAdditionalMenu ();
		// A second request returns the same menu and must not append the exported actions again.
		QCOMPARE (first, second);
		QCOMPARE (Texts (second), (QStringList { "New tab", "-", "a" }));
		QCOMPARE (second->actions ().first ()->menu (), mgr->GetNewTabMenu ());
	}
};

QTEST_MAIN (NewTabMenuTest)
#include "newtabmenutest.moc"
