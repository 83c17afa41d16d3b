/*
 * Keeps the list of main windows and decides which window each tab goes to. A window's index is
 * its position in Windows_; signals and lookups use it, and it shifts down when an earlier window
 * closes. Adding a tab asks the hooks, picks or opens a window, hands the tab to that window's
 * TabManager and then announces it. The dock and New-tab menu managers must be set before
 * Initialize, because MakeWindow passes them on when it creates a window. After Release, requests
 * that go through PerformWithTab are ignored.
 */
#include "windows/rootwindowsmanager.h"
#include <QApplication>
#include <QMainWindow>
#include <QToolBar>
#include <QtDebug>
#include <util/util/signature.h>
#include <util/xpc/defaulthookproxy.h>
#include <interfaces/ihavetabs.h>
#include "shell/xmlsettingsmanager.h"
#include "windows/dockmanager.h"
#include "windows/mainwindow.h"
#include "windows/maintray.h"
#include "windows/mwproxy.h"
#include "windows/screeninfo.h"
#include "windows/tabmanager.h"
#include "windows/tabwidget.h"

namespace Velnor
{
	namespace
	{
		std::shared_ptr<Util::DefaultHookProxy> MakeProxy ()
		{
			return std::make_shared<Util::DefaultHookProxy> ();
		}

		// A hook's window index: -1 (a new window) or a window, which may not exist yet.
		int HookIndex (const Util::DefaultHookProxy& proxy)
		{
			// A hook's -7 becomes -1 and 3 stays 3, while a value that can't be read as a number
			// gives 0, the first window.
			return std::max (-1, proxy.GetReturnValue ().toInt ());
		}
	}

	RootWindowsManager::RootWindowsManager (QObject *parent)
	: QObject { parent }
	, Screens_ { MakeSystemScreenInfo () }
	, Tray_ { std::make_shared<TrayPlatform> () }
	, Arguments_ { QCoreApplication::arguments () }
	{
	}

	RootWindowsManager::~RootWindowsManager ()
	{
		DestroyWindows ();
	}

	void RootWindowsManager::SetScreenInfo (const std::shared_ptr<ScreenInfo>& screens)
	{
		// GetScreenInfo dereferences this pointer, so it must not be null.
		Screens_ = screens;
	}

	ScreenInfo& RootWindowsManager::GetScreenInfo () const
	{
		return *Screens_;
	}

	void RootWindowsManager::SetTrayPlatform (const std::shared_ptr<TrayPlatform>& tray)
	{
		Tray_ = tray;
	}

	TrayPlatform& RootWindowsManager::GetTrayPlatform () const
	{
		return *Tray_;
	}

	bool RootWindowsManager::IsOtherWindowShown (const QWidget *window) const
	{
		for (const auto& record : Windows_)
			if (record.Window_ != window && record.Window_->isVisible ())
				return true;
		return false;
	}

	void RootWindowsManager::SetDockManager (DockManager *docks)
	{
		Docks_ = docks;
	}

	void RootWindowsManager::SetNewTabMenuManager (NewTabMenuManager *menu)
	{
		NewTabMenu_ = menu;
	}

	void RootWindowsManager::SetArguments (const QStringList& arguments)
	{
		// Initialize reads the mode from this list, so a replacement has to come before it.
		Arguments_ = arguments;
	}

	bool RootWindowsManager::IsDesktopMode () const
	{
		return Arguments_.contains ("--desktop");
	}

	void RootWindowsManager::DestroyWindows ()
	{
		// The list is emptied before a window is deleted, so a lookup made during the deletion
		// finds no half-destroyed window. The copy keeps the window proxies alive until the
		// windows are gone.
		const auto windows = Windows_;
		Windows_.clear ();
		for (const auto& rec : windows)
			delete rec.Window_;
	}

	QList<QWidget*> RootWindowsManager::TakePluginTabs (const QObject *plugin)
	{
		QList<QWidget*> result;
		for (const auto& rec : Windows_)
		{
			const auto tw = rec.Window_->GetTabWidget ();
			// Walked from the end, because taking a tab moves the later ones down by one. The
			// pages are collected without tabIsRemoving being emitted.
			for (int i = tw->WidgetCount () - 1; i >= 0; --i)
			{
				const auto page = tw->Widget (i);
				const auto itw = qobject_cast<ITabWidget*> (page);
				if (itw && itw->GetOwnerPlugin () == plugin)
				{
					tw->TakeTab (i);
					result << page;
				}
			}
		}
		return result;
	}

	void RootWindowsManager::DestroyPluginTabs (const QObject *plugin)
	{
		// The pages are already out of their tab widgets when they are deleted.
		qDeleteAll (TakePluginTabs (plugin));
	}

	void RootWindowsManager::DetachPluginTabs (const QObject *plugin)
	{
		// The pages are only taken out of the windows, not deleted; the returned list isn't
		// needed.
		TakePluginTabs (plugin);
	}

	void RootWindowsManager::Initialize ()
	{
		// A repeated call does nothing once there is a window.
		if (!Windows_.isEmpty ())
			return;

		if (IsDesktopMode ())
		{
			const auto count = Screens_->GetScreenCount ();
			const auto isVirtual = Screens_->IsVirtualDesktop ();
			qDebug () << VELNOR_FUNC_INFO
					<< "running with"
					<< count
					<< "screens; virtual desktop?"
					<< (isVirtual ? "true" : "false");
			if (!isVirtual)
			{
				qWarning () << VELNOR_FUNC_INFO << "non-virtual desktops aren't supported";
				MakeWindow (0, true);
			}
			else
				for (int i = 0; i < count; ++i)
					MakeWindow (i, true);
		}
		else
			MakeWindow (-1, true);
	}

	void RootWindowsManager::Release (QSettings& store)
	{
		for (const auto& rec : Windows_)
			rec.Window_->handleQuit (store);
		// Set after the loop, so tab requests that windows cause while handling the quit still go
		// through; later ones are dropped without a warning.
		Released_ = true;
	}

	// The new window is appended, so its index is the count less one. Callers here rely on that,
	// and earlier indexes stay valid.
	QWidget* RootWindowsManager::OpenNewWindow ()
	{
		const auto window = MakeWindow (-1, false);
		window->showMain ();
		return window;
	}

	MainWindow* RootWindowsManager::MakeWindow (int screen, bool primary)
	{
		const auto window = new MainWindow { this, screen, primary };
		const auto proxy = std::make_shared<MWProxy> (window, Docks_);
		const auto tabWidget = window->GetTabWidget ();
		const auto tabManager = new TabManager { tabWidget, window, NewTabMenu_, tabWidget };
		// Without a dock manager the window still works; its tab changes just aren't passed on.
		if (Docks_)
			connect (tabManager,
					&TabManager::currentTabChanged,
					Docks_,
					&DockManager::handleTabChanged);

		// Recorded before Init, so code that runs during Init can already find the window by
		// index. The signal below comes after Init, so its receivers get a finished window.
		Windows_.append ({ window, proxy, tabManager });
		window->Init ();

		emit windowAdded (Windows_.size () - 1);
		return window;
	}

	// Runs f with the tab manager and index of the window that holds the tab. A widget that isn't
	// an ITabWidget, or is in no window, gets a warning and f isn't called.
	void RootWindowsManager::PerformWithTab (const std::function<void (TabManager*, int)>& f, QWidget *tab)
	{
		if (Released_)
			return;

		const auto index = qobject_cast<ITabWidget*> (tab) ? FindWindow (tab) : -1;
		if (index < 0)
		{
			qWarning () << VELNOR_FUNC_INFO << "no window for tab" << tab;
			return;
		}
		f (Windows_ [index].TabManager_, index);
	}

	TabManager* RootWindowsManager::GetTabManager (int window) const
	{
		// An index out of range gives null. The overload below relies on this, as an unknown
		// window has index -1.
		return window >= 0 && window < Windows_.size () ? Windows_ [window].TabManager_ : nullptr;
	}

	TabManager* RootWindowsManager::GetTabManager (QMainWindow *window) const
	{
		return GetTabManager (GetWindowIndex (window));
	}

	// Closes an extra window after emptying it. The first window and unknown ones give false and
	// stay untouched; true means the request was dealt with here, even if the window stays open
	// because of its tabs.
	bool RootWindowsManager::WindowCloseRequested (MainWindow *window)
	{
		const auto index = GetWindowIndex (window);
		if (index <= 0)
			return false;

		const auto tw = window->GetTabWidget ();
		// Walked from the end, since Remove may take the tab out at once and move the later ones
		// down.
		for (int i = tw->WidgetCount () - 1; i >= 0; --i)
			if (const auto itw = qobject_cast<ITabWidget*> (tw->Widget (i)))
				itw->Remove ();

		// Pages of plug-ins that keep or defer their tabs are theirs: they go to the first window.
		for (int i = tw->WidgetCount () - 1; i >= 0; --i)
			MoveTab (i, index, 0);

		// MoveTab leaves a tab in place when a hook keeps it. Deleting the window then would lose
		// that tab, so the window stays.
		if (tw->WidgetCount ())
		{
			qWarning () << VELNOR_FUNC_INFO << "the window keeps tabs that cannot be moved";
			return true;
		}

		// Done while the window is still in the list and alive, so its docks move to the first
		// window instead of going with it.
		if (Docks_)
			for (const auto dock : Docks_->GetWindowDocks (window))
				Docks_->MoveDockWidget (dock, window, Windows_ [0].Window_);

		// Emitted before the record goes, so receivers can still look the window up by this index.
		// Afterwards later windows move down: closing 1 of 0, 1, 2 makes window 2 the new 1.
		emit windowRemoved (index);
		Windows_.removeAt (index);
		// Deletion waits for the event loop, so a window that asked for its own closing can finish
		// the current call first.
		window->deleteLater ();
		return true;
	}

	QObject* RootWindowsManager::GetQObject ()
	{
		return this;
	}

	int RootWindowsManager::GetWindowsCount () const
	{
		return Windows_.size ();
	}

	int RootWindowsManager::GetPreferredWindowIndex () const
	{
		const auto proxy = MakeProxy ();
		emit hookGetPreferredWindowIndex (proxy);
		// A cancelled proxy means a hook has made the choice, and its return value replaces the
		// default one.
		if (proxy->IsCancelled ())
			return HookIndex (*proxy);

		const auto active = qobject_cast<QMainWindow*> (QApplication::activeWindow ());
		// If no main window from the list is active, the lookup gives -1 and the first window is
		// used.
		return std::max (0, GetWindowIndex (active));
	}

	// Unless a hook decides or the "current" mode is set, picks the first window without tabs,
	// else the one with the most tabs of this class. If no window has such a tab the result is -1,
	// for which add opens a new window.
	int RootWindowsManager::GetPreferredWindowIndex (const QByteArray& tabClass) const
	{
		const auto proxy = MakeProxy ();
		emit hookGetPreferredWindowIndex (proxy, tabClass);
		if (proxy->IsCancelled ())
			return HookIndex (*proxy);

		if (XmlSettingsManager::Instance ().property ("WindowSelectionMode").toString () == "current")
			return GetPreferredWindowIndex ();

		int best = -1;
		int bestCount = 0;
		for (int i = 0; i < Windows_.size (); ++i)
		{
			const auto tw = Windows_ [i].Window_->GetTabWidget ();
			// An empty window wins even over an earlier one with matching tabs.
			if (!tw->WidgetCount ())
				return i;

			int count = 0;
			for (int t = 0; t < tw->WidgetCount (); ++t)
				if (const auto itw = qobject_cast<ITabWidget*> (tw->Widget (t)))
					if (itw->GetTabClassInfo ().TabClass_ == tabClass)
						++count;
			// A strict comparison keeps the lowest index on a tie: counts 1, 2, 2 choose window 1.
			if (count > bestCount)
			{
				best = i;
				bestCount = count;
			}
		}
		return best;
	}

	QWidget* RootWindowsManager::FindTab (const QObject *owner, const QByteArray& tabClass) const
	{
		for (const auto& record : Windows_)
		{
			const auto tw = record.Window_->GetTabWidget ();
			for (int t = 0; t < tw->WidgetCount (); ++t)
			{
				const auto page = tw->Widget (t);
				const auto itw = qobject_cast<ITabWidget*> (page);
				if (itw && itw->GetOwnerPlugin () == owner && itw->GetTabClassInfo ().TabClass_ == tabClass)
					return page;
			}
		}
		return nullptr;
	}

	// Hooks are asked from the most specific to the most general: first with the tab, then with
	// its class, and in "current" mode once more with neither. The first one to cancel decides.
	int RootWindowsManager::GetPreferredWindowIndex (ITabWidget *tab) const
	{
		const auto proxy = MakeProxy ();
		emit hookGetPreferredWindowIndex (proxy, dynamic_cast<const QWidget*> (tab));
		if (proxy->IsCancelled ())
			return HookIndex (*proxy);

		return GetPreferredWindowIndex (tab->GetTabClassInfo ().TabClass_);
	}

	int RootWindowsManager::FindWindow (QWidget *page) const
	{
		for (int i = 0; i < Windows_.size (); ++i)
			if (Windows_ [i].Window_->GetTabWidget ()->IndexOf (page) >= 0)
				return i;
		return -1;
	}

	int RootWindowsManager::GetWindowForTab (ITabWidget *tab) const
	{
		return FindWindow (dynamic_cast<QWidget*> (tab));
	}

	IMWProxy* RootWindowsManager::GetMWProxy (int window) const
	{
		return GetMWProxyObject (window);
	}

	MWProxy* RootWindowsManager::GetMWProxyObject (int window) const
	{
		return window >= 0 && window < Windows_.size () ? Windows_ [window].Proxy_.get () : nullptr;
	}

	QMainWindow* RootWindowsManager::GetMainWindow (int window) const
	{
		return window >= 0 && window < Windows_.size () ? Windows_ [window].Window_ : nullptr;
	}

	int RootWindowsManager::GetWindowIndex (QMainWindow *window) const
	{
		for (int i = 0; i < Windows_.size (); ++i)
			if (Windows_ [i].Window_ == window)
				return i;
		return -1;
	}

	ICoreTabWidget* RootWindowsManager::GetTabWidget (int window) const
	{
		return window >= 0 && window < Windows_.size () ? Windows_ [window].Window_->GetTabWidget () : nullptr;
	}

	// Shows a tab in the window chosen by the hooks or the settings, opening windows as needed. A
	// tab that is already in a window is ignored, and a hook may cancel the adding altogether.
	void RootWindowsManager::add (const QString& name, QWidget *tab)
	{
		const auto itw = qobject_cast<ITabWidget*> (tab);
		if (!itw)
		{
			qWarning () << VELNOR_FUNC_INFO << tab << "doesn't implement ITabWidget";
			return;
		}
		if (FindWindow (tab) != -1)
			return;

		const auto proxy = MakeProxy ();
		emit hookTabAdding (proxy, tab);
		if (proxy->IsCancelled ())
			return;

		auto index = GetPreferredWindowIndex (itw);

		// Looked up again because a hook called since the first check may have placed the tab
		// itself. If it sits in another window than the chosen one, it is taken out there first.
		const auto current = FindWindow (tab);
		if (current >= 0 && current != index)
		{
			emit tabIsRemoving (current, Windows_ [current].Window_->GetTabWidget ()->IndexOf (tab));
			Windows_ [current].TabManager_->remove (tab);
		}

		if (index == -1)
		{
			OpenNewWindow ();
			index = Windows_.size () - 1;
		}
		// A hook may name a window that doesn't exist yet: index 4 with two windows opens three
		// more, making five.
		while (index >= Windows_.size ())
			OpenNewWindow ();

		// Taken only now, because opening a window appends to the list and could leave an earlier
		// reference dangling.
		const auto& rec = Windows_ [index];
		const auto& tabClass = itw->GetTabClassInfo ().TabClass_;
		rec.Window_->setWindowRole (QString::fromLatin1 (tabClass.constData ()));
		rec.TabManager_->add (name, tab);

		// The position is read after the adding, since the tab manager decides where the tab goes.
		emit tabAdded (index, rec.Window_->GetTabWidget ()->IndexOf (tab));
	}

	void RootWindowsManager::remove (QWidget *tab)
	{
		PerformWithTab ([this, tab] (TabManager *tm, int window)
				{
					// Emitted while the tab is still in place, so the index it carries is valid
					// for the receivers.
					emit tabIsRemoving (window, tm->GetTabIndex (tab));
					tm->remove (tab);
				},
				tab);
	}

	void RootWindowsManager::changeTabName (QWidget *tab, const QString& name)
	{
		PerformWithTab ([tab, name] (TabManager *tm, int) { tm->changeTabName (tab, name); }, tab);
	}

	void RootWindowsManager::changeTabIcon (QWidget *tab, const QIcon& icon)
	{
		PerformWithTab ([tab, icon] (TabManager *tm, int) { tm->changeTabIcon (tab, icon); }, tab);
	}

	void RootWindowsManager::bringToFront (QWidget *tab)
	{
		PerformWithTab ([tab] (TabManager *tm, int) { tm->bringToFront (tab); }, tab);
	}

	// Moves a tab between two different existing windows, keeping its name and icon; invalid input
	// only logs a warning. tabIsMoving announces the attempt, and tabMoved follows only if the tab
	// really left its window.
	void RootWindowsManager::MoveTab (int tab, int fromWindow, int toWindow)
	{
		const auto from = GetTabManager (fromWindow);
		const auto to = GetTabManager (toWindow);
		if (!from || !to || fromWindow == toWindow)
		{
			qWarning () << VELNOR_FUNC_INFO << "invalid windows" << fromWindow << toWindow;
			return;
		}

		const auto tw = Windows_ [fromWindow].Window_->GetTabWidget ();
		const auto widget = tw->Widget (tab);
		if (!widget)
		{
			qWarning () << VELNOR_FUNC_INFO << "invalid tab" << tab;
			return;
		}
		// Read before the removal, since the text and icon belong to the tab's place in the old
		// tab widget and go with it.
		const auto name = tw->TabText (tab);
		const auto icon = tw->TabIcon (tab);

		emit tabIsMoving (fromWindow, toWindow, tab);

		from->remove (widget);
		// A hook kept the tab where it is.
		if (tw->IndexOf (widget) >= 0)
			return;

		to->add (name, widget);
		// TabManager's add is given no icon, so the saved one is set separately.
		to->changeTabIcon (widget, icon);

		emit tabMoved (fromWindow, toWindow, to->GetTabIndex (widget));
	}

	void RootWindowsManager::moveTabToNewWindow ()
	{
		const auto s = sender ();
		if (!s)
			return;
		// The object that sent the signal carries the indexes as properties. They stay valid after
		// the new window opens, because it is appended at the end.
		const auto tab = s->property ("TabIndex").toInt ();
		const auto from = s->property ("FromWindowIndex").toInt ();
		OpenNewWindow ();
		MoveTab (tab, from, Windows_.size () - 1);
	}

	void RootWindowsManager::moveTabToExistingWindow ()
	{
		const auto s = sender ();
		if (!s)
			return;
		MoveTab (s->property ("TabIndex").toInt (),
				s->property ("FromWindowIndex").toInt (),
				s->property ("ToWindowIndex").toInt ());
	}

	QWidget* RootWindowsManager::GetWindow (int index) const
	{
		return GetMainWindow (index);
	}

	int RootWindowsManager::GetWindowIndex (const QWidget *window) const
	{
		for (int i = 0; i < Windows_.size (); ++i)
			if (Windows_ [i].Window_ == window)
				return i;
		return -1;
	}

	TabLocation RootWindowsManager::Locate (const QWidget *page) const
	{
		// The lookups take a non-const pointer; the page is only compared, not changed.
		const auto widget = const_cast<QWidget*> (page);
		const auto window = FindWindow (widget);
		// A page that is in no window gives a default TabLocation.
		if (window < 0)
			return {};
		return { window, Windows_ [window].Window_->GetTabWidget ()->IndexOf (widget) };
	}

	void RootWindowsManager::MoveTabToNewWindow (int tab, int fromWindow)
	{
		OpenNewWindow ();
		MoveTab (tab, fromWindow, Windows_.size () - 1);
	}

	void RootWindowsManager::MoveTabToExistingWindow (int tab, int fromWindow, int toWindow)
	{
		MoveTab (tab, fromWindow, toWindow);
	}

	TabContextMenu* RootWindowsManager::GetTabContextMenu ()
	{
		// Created on first use and returned by every later call; this object is its parent and
		// deletes it.
		if (!TabMenu_)
			TabMenu_ = new TabContextMenu { this, &XmlSettingsManager::Instance (), this };
		return TabMenu_;
	}
}
