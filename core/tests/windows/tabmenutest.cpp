/*
 * Builds tab context menus over plain windows, fires their entries after tabs or windows have
 * changed, and compares what the windows and plug-ins were asked to do. It also checks which tab
 * class a default new tab resolves to. The windows log the moves and the plug-in stores the clone
 * requests, and the tests read both back. Windows, settings and plug-in are made anew before each
 * test function and data row and torn down after it, so indexes and logs start from nothing.
 * Expected warnings are registered before the call that emits them.
 */
#include <memory>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <interfaces/irecoverabletab.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/faketabsplugin.h>
#include <tests/support/homesettingsmanager.h>
#include "windows/defaultnewtab.h"
#include "windows/tabcontextmenu.h"

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	/** Plain windows with a tab widget each; moves really move the page.
	 */
	class Windows : public TabMenuWindows
	{
	public:
		// Owns the windows. The position in the vector is the window index used everywhere in the
		// tests, so it is valid only until an earlier window closes.
		std::vector<std::unique_ptr<QMainWindow>> Windows_;
		// Move requests in the order they came, as "new tab from" or "move tab from to", with all
		// indexes counted from 0.
		QStringList Calls_;

		QTabWidget* Tabs (int window) const
		{
			// The cast holds because Add () gives every window a QTabWidget as its central widget.
			// An index out of range throws from at ().
			return static_cast<QTabWidget*> (Windows_.at (window)->centralWidget ());
		}

		QMainWindow* Add (const QString& title)
		{
			Windows_.push_back (std::make_unique<QMainWindow> ());
			Windows_.back ()->setWindowTitle (title);
			Windows_.back ()->setCentralWidget (new QTabWidget);
			return Windows_.back ().get ();
		}

		void Close (int window)
		{
			// Destroys the window with its tab widget and pages, so page pointers into it dangle.
			// Later windows move down by one: after Close (1), the window at 2 is found at 1.
			Windows_.erase (Windows_.begin () + window);
		}

		int GetWindowsCount () const override
		{
			return static_cast<int> (Windows_.size ());
		}

		QWidget* GetWindow (int index) const override
		{
			// Any index outside the vector, -1 included, yields null instead of the exception at
			// () would throw.
			return index >= 0 && index < GetWindowsCount () ? Windows_.at (index).get () : nullptr;
		}

		int GetWindowIndex (const QWidget *window) const override
		{
			for (int i = 0; i < GetWindowsCount (); ++i)
				if (Windows_.at (i).get () == window)
					return i;
			return -1;
		}

		TabLocation Locate (const QWidget *page) const override
		{
			for (int i = 0; i < GetWindowsCount (); ++i)
			{
				const auto idx = Tabs (i)->indexOf (const_cast<QWidget*> (page));
				if (idx >= 0)
					return { i, idx };
			}
			// A default-made location is the answer for a page that no window holds, for instance
			// one already deleted.
			return {};
		}

		void MoveTabToNewWindow (int tab, int from) override
		{
			// Logs the request and leaves the page where it is, so a test can build another menu
			// for the same tab afterwards.
			Calls_ << QString { "new %1 %2" }.arg (tab).arg (from);
		}

		void MoveTabToExistingWindow (int tab, int from, int to) override
		{
			Calls_ << QString { "move %1 %2 %3" }.arg (tab).arg (from).arg (to);
			// The page is fetched before it is added, since addTab () reparents it and thereby
			// takes it out of the source widget. It lands behind the target's last tab.
			const auto page = Tabs (from)->widget (tab);
			Tabs (to)->addTab (page, "moved");
		}
	};

	class RecoverableTab : public FakeTab
						 , public IRecoverableTab
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IRecoverableTab)
	public:
		using FakeTab::FakeTab;

		QByteArray GetTabRecoverData () const override
		{
			return "state";
		}
	};

	class RecoveringPlugin : public FakeTabsPlugin
						   , public IHaveRecoverableTabs
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IHaveRecoverableTabs)
	public:
		QList<TabRecoverInfo> Recovered_;

		using FakeTabsPlugin::FakeTabsPlugin;

		void RecoverTabs (const QList<TabRecoverInfo>& infos) override
		{
			// Appends rather than replaces, so the size counts clones over the whole test and an
			// unwanted second one shows.
			Recovered_ += infos;
		}
	};

	QStringList Texts (const QMenu *menu)
	{
		QStringList result;
		for (const auto action : menu->actions ())
			result << (action->isSeparator () ? QStringLiteral ("-") : action->text ());
		return result;
	}

	// Searches depth first in menu order and compares an entry before going into its submenu. The
	// first match wins, so a text that occurs twice gives the earlier action; null means no match.
	QAction* Find (const QMenu *menu, const QString& text)
	{
		for (const auto action : menu->actions ())
		{
			if (action->text () == text)
				return action;
			if (action->menu ())
				if (const auto inner = Find (action->menu (), text))
					return inner;
		}
		return nullptr;
	}

	QMenu* SubMenu (const QMenu *menu, const QString& text)
	{
		const auto action = Find (menu, text);
		// Null both when the entry is missing and when it has no submenu. Texts () does not accept
		// null, so a caller must expect the submenu to be there.
		return action ? action->menu () : nullptr;
	}
}

class TabMenuTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<HomeSettingsManager> Settings_;
	std::unique_ptr<Windows> Windows_;
	// Deleted by hand in cleanup (), because the pages are given this pointer and have to go
	// first.
	RecoveringPlugin *Plugin_ = nullptr;

	// The page starts without a parent and is owned by the tab widget once added. The returned
	// pointer lasts until the page is deleted or its window closes.
	QWidget* AddTab (int window, const QString& text,
			TabClassFeatures features = OpenOnRequest)
	{
		const auto page = new RecoverableTab { MakeTabClass ("c", "C", features), Plugin_ };
		Windows_->Tabs (window)->addTab (page, text);
		return page;
	}

	std::unique_ptr<QMenu> Menu (TabContextMenu& builder, int window, int index,
			const QList<QPointer<QAction>>& barActions = {})
	{
		// The caller owns the menu. When the result is used as a temporary, the menu lives to the
		// end of that full expression, long enough for Texts () to read it.
		return std::unique_ptr<QMenu> { builder.GetTabMenu (Windows_->Tabs (window), index,
				Windows_->GetWindow (window), barActions) };
	}
private slots:
	void init ()
	{
		// Cleared before the settings manager is built, so that values an earlier run stored under
		// this name are not there to be read.
		QSettings { "VelnorTest", "tabmenu" }.clear ();
		Settings_ = std::make_unique<HomeSettingsManager> ("tabmenu");
		Windows_ = std::make_unique<Windows> ();
		Plugin_ = new RecoveringPlugin { "p", "P" };
	}

	void cleanup ()
	{
		// The order matters: the pages die with their windows while the plug-in they were given
		// still exists.
		Windows_.reset ();
		delete Plugin_;
		Settings_.reset ();
	}

	void testMoveEntries ()
	{
		Windows_->Add ("first");
		TabContextMenu builder { Windows_.get (), Settings_.get () };
		AddTab (0, "t");
		// With a single window there is no other target, so neither a separator nor a "To window"
		// entry follows.
		QCOMPARE (Texts (SubMenu (Menu (builder, 0, 0).get (), "Move tab to")), QStringList { "New window" });

		Windows_->Add ("second");
		Windows_->Add ("third");
		AddTab (1, "u");
		const auto menu = Menu (builder, 1, 0);
		const auto move = SubMenu (menu.get (), "Move tab to");
		// The tab's own window, index 1, is left out. Labels count from 1 but the properties from
		// 0, so "To window 3" carries ToWindowIndex 2.
		QCOMPARE (Texts (move), (QStringList { "New window", "-", "To window 1 (first)", "To window 3 (third)" }));
		QCOMPARE (move->actions ().at (2)->property ("ToWindowIndex").toInt (), 0);
		QCOMPARE (move->actions ().at (3)->property ("ToWindowIndex").toInt (), 2);
		QCOMPARE (move->actions ().at (3)->property ("FromWindowIndex").toInt (), 1);
		QCOMPARE (move->actions ().at (3)->property ("TabIndex").toInt (), 0);
	}

	// The menu runs in a nested loop: tabs and windows may change before an action fires.
	void testActionsFollowThePage ()
	{
		Windows_->Add ("first");
		Windows_->Add ("second");
		Windows_->Add ("third");
		TabContextMenu builder { Windows_.get (), Settings_.get () };
		const auto closedLater = AddTab (0, "a");
		AddTab (0, "b");

		// The menu of "b" (index 1); "a" closes meanwhile: "b" is now index 0.
		const auto menu = Menu (builder, 0, 1);
		delete closedLater;
		Find (menu.get (), "New window")->trigger ();
		QCOMPARE (Windows_->Calls_, QStringList { "new 0 0" });

		// The window before the target closes: the target keeps its identity.
		Windows_->Calls_.clear ();
		// Built while three windows exist, so "third" is at index 2. Closing index 1 moves it to
		// 1, and the entry, label unchanged, must log "move 0 0 1".
		const auto menu2 = Menu (builder, 0, 0);
		Windows_->Close (1);
		Find (menu2.get (), "To window 3 (third)")->trigger ();
		QCOMPARE (Windows_->Calls_, QStringList { "move 0 0 1" });
		QCOMPARE (Windows_->Tabs (1)->count (), 1);

		// The page's own window has gone: nothing moves, nothing is reached.
		Windows_->Calls_.clear ();
		const auto menu3 = Menu (builder, 1, 0);
		// Puts a different page at tab 0 of window 0, so an action that fell back on bare indexes
		// would have something wrong to move.
		AddTab (0, "other");
		Windows_->Close (1);
		// One registration covers one message, so it is repeated for the second trigger. The test
		// also fails if the warning does not come.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "is gone" });
		Find (menu3.get (), "New window")->trigger ();
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "is gone" });
		Find (menu3.get (), "To window 1 (first)")->trigger ();
		QVERIFY (Windows_->Calls_.isEmpty ());
		QCOMPARE (Windows_->Tabs (0)->count (), 1);
	}

	void testTargetWindowGone ()
	{
		Windows_->Add ("first");
		Windows_->Add ("second");
		TabContextMenu builder { Windows_.get (), Settings_.get () };
		AddTab (0, "a");
		const auto menu = Menu (builder, 0, 0);
		Windows_->Close (1);
		// Here the page is still alive and only the target is gone, the reverse of the last case
		// above. No move may be logged.
		Find (menu.get (), "To window 2 (second)")->trigger ();
		QVERIFY (Windows_->Calls_.isEmpty ());
	}

	void testClone_data ()
	{
		QTest::addColumn<int> ("features");
		QTest::addColumn<bool> ("recoverable");
		QTest::addColumn<bool> ("offered");

		// Columns are matched by exact type, so the flags are stored as int and turned back into
		// TabClassFeatures when fetched. Each later row spoils one condition of this one: not
		// single-instance, openable on request, or recoverable.
		QTest::newRow ("openable") << int { OpenOnRequest } << true << true;
		QTest::newRow ("single") << int { OpenOnRequest | SingleInstance } << true << false;
		QTest::newRow ("not openable") << int { NoTabFeatures } << true << false;
		QTest::newRow ("not recoverable") << int { OpenOnRequest } << false << false;
	}

	void testClone ()
	{
		QFETCH (int, features);
		QFETCH (bool, recoverable);
		QFETCH (bool, offered);

		Windows_->Add ("first");
		TabContextMenu builder { Windows_.get (), Settings_.get () };
		const auto& info = MakeTabClass ("c", "C", TabClassFeatures (features));
		// The cast gives both branches the common type QWidget*, which the conditional operator
		// needs.
		const auto page = recoverable ?
				static_cast<QWidget*> (new RecoverableTab { info, Plugin_ }) :
				new FakeTab { info, Plugin_ };
		// Two dynamic properties are set, but the recovered list compared below holds just the
		// "SessionData/" one; "Other" must not travel with the clone.
		page->setProperty ("SessionData/Url", "http://x");
		page->setProperty ("Other", 1);
		Windows_->Tabs (0)->addTab (page, "t");

		const auto menu = Menu (builder, 0, 0);
		const auto clone = Find (menu.get (), "Clone tab");
		QCOMPARE (static_cast<bool> (clone), offered);
		if (!clone)
			return;
		QCOMPARE (clone->property ("ActionIcon").toString (), QString { "tab-duplicate" });
		clone->trigger ();
		QCOMPARE (Plugin_->Recovered_.size (), 1);
		QCOMPARE (Plugin_->Recovered_.first ().Data_, QByteArray { "state" });
		QCOMPARE (Plugin_->Recovered_.first ().Properties_,
				(DynPropertiesList_t { { "SessionData/Url", QVariant { "http://x" } } }));

		// Closed while the menu was open: nothing is cloned.
		const auto menu2 = Menu (builder, 0, 0);
		delete page;
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "something required is null:" });
		Find (menu2.get (), "Clone tab")->trigger ();
		// Still the one entry from the first trigger, so the second added nothing.
		QCOMPARE (Plugin_->Recovered_.size (), 1);
	}

	void testCloneOwnerWithoutRecovery ()
	{
		FakeTabsPlugin plain { "q", "Q" };
		// The page can be recovered but its owner lacks IHaveRecoverableTabs, so CloneTab () must
		// warn and return. It is declared after the plug-in so that it is destroyed before it.
		RecoverableTab page { MakeTabClass ("c", "C"), &plain };
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "something required is null:" });
		TabContextMenu::CloneTab (&page);
	}

	void testPluginEntries_data ()
	{
		QTest::addColumn<bool> ("show");
		QTest::addColumn<bool> ("submenu");
		QTest::addColumn<bool> ("withActions");
		QTest::addColumn<QStringList> ("expected");

		// The submenu setting is on here too, yet the first setting being off hides the page's
		// entries altogether.
		QTest::newRow ("off") << false << true << true << QStringList { "Move tab to", "Clone tab" };
		QTest::newRow ("flat") << true << false << true << QStringList { "Reload", "-", "Move tab to", "Clone tab" };
		QTest::newRow ("submenu") << true << true << true << QStringList { "Page", "-", "Move tab to", "Clone tab" };
		// Without actions the submenu entry stays, but the separator after it is dropped.
		QTest::newRow ("empty submenu") << true << true << false << QStringList { "Page", "Move tab to", "Clone tab" };
	}

	void testPluginEntries ()
	{
		QFETCH (bool, show);
		QFETCH (bool, submenu);
		QFETCH (bool, withActions);
		QFETCH (QStringList, expected);

		Settings_->setProperty ("ShowPluginMenuInTabs", show);
		Settings_->setProperty ("ShowPluginMenuInTabsAsSubmenu", submenu);
		Windows_->Add ("first");
		TabContextMenu builder { Windows_.get (), Settings_.get () };
		// The downcast is valid because AddTab () makes a RecoverableTab, which derives from
		// FakeTab.
		const auto page = static_cast<FakeTab*> (AddTab (0, "Page"));
		QAction reload { "Reload" };
		if (withActions)
			page->MenuActions_ << &reload;

		QCOMPARE (Texts (Menu (builder, 0, 0).get ()), expected);
	}

	// The hook that lets plug-ins add to the menu is the tab widget's (core_windows_tabrow).
	void testTabBarActions ()
	{
		Windows_->Add ("first");
		TabContextMenu builder { Windows_.get (), Settings_.get () };
		AddTab (0, "a");
		AddTab (0, "b");
		// Deleting it nulls its QPointer in the list, so the builder meets an empty entry. It must
		// warn and skip it while still adding "Close tab".
		auto gone = new QAction { "Gone" };
		QAction close { "Close tab" };
		QList<QPointer<QAction>> barActions { gone, &close };
		delete gone;

		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "detected null pointer" });
		const auto menu = Menu (builder, 0, 1, barActions);
		QCOMPARE (Texts (menu.get ()), (QStringList { "Move tab to", "Clone tab", "Close tab" }));

		// A tab bar action such as closing finds its tab, not the index it had.
		const auto b = Windows_->Tabs (0)->widget (1);
		// Removes "a", so "b" slides from index 1 to 0. The action leads to the page itself, and
		// Relocate () looks up the index afresh.
		delete Windows_->Tabs (0)->widget (0);
		QCOMPARE (TabContextMenu::GetPage (&close), b);
		QCOMPARE (builder.Relocate (&close).Tab_, 0);
		delete b;
		QCOMPARE (TabContextMenu::GetPage (&close), nullptr);
	}

	void testDefaultNewTab_data ()
	{
		QTest::addColumn<QByteArray> ("setting");
		QTest::addColumn<int> ("currentPriority");
		QTest::addColumn<QByteArray> ("expected");
		QTest::addColumn<QString> ("warning");

		QTest::newRow ("explicit") << QByteArray { "a|a1" } << -1 << QByteArray { "a:a1" } << QString {};
		QTest::newRow ("explicit, any class") << QByteArray { "b|whatever" } << 46 << QByteArray { "b:whatever" } << QString {};
		// A setting that does not split into two parts warns and falls back to the best offered
		// class, b1 with priority 60.
		QTest::newRow ("three parts") << QByteArray { "a|b|c" } << -1 << QByteArray { "b:b1" } << "incorrect split";
		QTest::newRow ("empty") << QByteArray {} << -1 << QByteArray { "b:b1" } << "incorrect split";
		QTest::newRow ("unknown id") << QByteArray { "nope|x" } << -1 << QByteArray { "b:b1" } << "is not a IMultiTabs";
		// The current tab's priority gets 14 added and has to reach the best offered one: 46 + 14
		// = 60 equals b1's 60 and wins, while 45 + 14 = 59 loses.
		QTest::newRow ("46 + 14 reaches 60") << QByteArray { "contextdependent" } << 46 << QByteArray { "cur:cur" } << QString {};
		QTest::newRow ("45 + 14 falls short") << QByteArray { "contextdependent" } << 45 << QByteArray { "b:b1" } << QString {};
		QTest::newRow ("no current") << QByteArray { "contextdependent" } << -1 << QByteArray { "b:b1" } << QString {};
	}

	void testDefaultNewTab ()
	{
		QFETCH (QByteArray, setting);
		QFETCH (int, currentPriority);
		QFETCH (QByteArray, expected);
		QFETCH (QString, warning);

		FakePluginsManager pm;
		// a2 has the highest priority, 90, but cannot be opened on request, so the fallback must
		// pass over it.
		FakeTabsPlugin a { "a", "A", { MakeTabClass ("a1", "A1", OpenOnRequest, 50),
				MakeTabClass ("a2", "A2", NoTabFeatures, 90) } };
		// Both classes have 60; the expected b1 shows that the first of equals is taken.
		FakeTabsPlugin b { "b", "B", { MakeTabClass ("b1", "B1", OpenOnRequest, 60),
				MakeTabClass ("b2", "B2", OpenOnRequest, 60) } };
		FakeTabsPlugin cur { "cur", "Cur" };
		pm.AddPlugin (&a);
		pm.AddPlugin (&b);
		pm.AddPlugin (&cur);

		std::unique_ptr<FakeTab> current;
		// A negative priority in the row means no current tab, and the pointer stays null.
		if (currentPriority >= 0)
			current = std::make_unique<FakeTab> (MakeTabClass ("cur", "Cur", OpenOnRequest, currentPriority), &cur);

		if (!warning.isEmpty ())
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { warning });
		QVERIFY (OpenDefaultNewTab (setting, &pm, current.get ()));

		// Gathers requests from all three plug-ins, so comparing with a one-element list also
		// proves that no other tab was opened.
		QByteArrayList opened;
		for (const auto plugin : { &a, &b, &cur })
			for (const auto& tabClass : plugin->Requested_)
				opened << plugin->GetUniqueID () + ":" + tabClass;
		QCOMPARE (opened, QByteArrayList { expected });
	}

	void testDefaultNewTabNothingOffered ()
	{
		FakePluginsManager pm;
		FakeTabsPlugin zero { "z", "Z", { MakeTabClass ("z", "Z", OpenOnRequest, 0) } };
		pm.AddPlugin (&zero);

		// Opens although its class has no features and priority 0: the current tab's class is
		// taken directly. Without a current tab, the same plug-in's priority 0 class is no
		// candidate, so the second call warns and returns false.
		FakeTab current { MakeTabClass ("z", "Z", NoTabFeatures, 0), &zero };
		QVERIFY (OpenDefaultNewTab ("contextdependent", &pm, &current));
		QCOMPARE (zero.Requested_, QByteArrayList { "z" });

		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "no IHT detected" });
		QVERIFY (!OpenDefaultNewTab ("contextdependent", &pm, nullptr));
	}
};

// The moc output is included after this because the Q_OBJECT classes are defined in a source file,
// not a header; without it their meta-objects would be missing at link time.
QTEST_MAIN (TabMenuTest)
#include "tabmenutest.moc"
