/*
 * Keeps a record per dock (its window, tab and last width) and makes docks follow their tabs
 * through tab changes and moves between windows. The toggle actions on the side tool bars are left
 * to one DockToolbarManager per main window. Closed docks are tracked apart from merely hidden
 * ones, so a dock hidden for another tab comes back by itself and a closed one does not.
 * AddDockWidget () has to come first for a dock, as it sets up the signals and the event filter
 * the rest relies on.
 */
#include "windows/dockmanager.h"
#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QMenu>
#include <QtDebug>
#include <util/util/signature.h>
#include <util/xpc/defaulthookproxy.h>
#include <interfaces/core/icoretabwidget.h>
#include <interfaces/ihavetabs.h>
#include "windows/docktoolbarmanager.h"
#include "windows/mainwindow.h"
#include "windows/mainwindowmenumanager.h"
#include "windows/rootwindowsmanager.h"

namespace Velnor
{
	DockManager::DockManager (RootWindowsManager *rootWM, Util::BaseHookInterconnector *relay, QObject *parent)
	: QObject { parent }
	, RootWM_ { rootWM }
	, Relay_ { relay }
	{
		qRegisterMetaType<QDockWidget*> ("QDockWidget*");
		// The queued call of revertDockSizes () by name needs this type registered, or its
		// argument could not be stored until the call runs.
		qRegisterMetaType<QPointer<QDockWidget>> ("QPointer<QDockWidget>");

		// Windows that exist already send no windowAdded, so they are handled here.
		for (int i = 0, count = RootWM_->GetWindowsCount (); i < count; ++i)
			handleWindow (i);
		connect (RootWM_,
				&RootWindowsManager::windowAdded,
				this,
				&DockManager::handleWindow);
	}

	void DockManager::AddDockWidget (QDockWidget *dock, Qt::DockWidgetArea area)
	{
		const auto window = RootWM_->GetPreferredWindow ();
		if (!window)
		{
			qWarning () << VELNOR_FUNC_INFO << "no window for" << dock;
			return;
		}

		window->addDockWidget (area, dock);
		DockRecords_ [dock].Window_ = window;
		// The unique connections keep the handlers from running twice per signal if the same dock
		// is added again.
		connect (dock,
				&QObject::destroyed,
				this,
				&DockManager::handleDockDestroyed,
				Qt::UniqueConnection);

		if (const auto tm = GetToolbarManager (window))
			tm->AddDock (dock, area);

		dock->installEventFilter (this);

		// Remembered because handleDockToggled () gets only the action, and handleDockDestroyed ()
		// can no longer ask the dock for it.
		const auto toggle = dock->toggleViewAction ();
		ToggleActionDocks_ [toggle] = dock;
		connect (toggle,
				&QAction::triggered,
				this,
				&DockManager::handleDockToggled,
				Qt::UniqueConnection);
	}

	void DockManager::AssociateDockWidget (QDockWidget *dock, QWidget *tab)
	{
		DockRecords_ [dock].Tab_ = tab;

		const auto window = RootWM_->GetWindowForTab (qobject_cast<ITabWidget*> (tab));
		if (window < 0)
		{
			// The tab is in no window yet; the dock stays hidden until handleTabChanged () finds
			// that tab current.
			dock->hide ();
			return;
		}

		// The dock went to the preferred window, which need not be its tab's.
		const auto from = DockRecords_ [dock].Window_;
		const auto to = RootWM_->GetMainWindow (window);
		if (from && from != to)
			MoveDockWidget (dock, from, to);

		const auto tabWidget = RootWM_->GetTabWidget (window);
		// Replays the tab change for the page now current, which shows the dock if that page is
		// its tab and hides it otherwise.
		handleTabChanged (tabWidget->Widget (tabWidget->CurrentIndex ()));
	}

	void DockManager::SetDockVisibility (QDockWidget *dock, bool visible)
	{
		dock->setVisible (visible);
		// setVisible () does not make the toggle action emit triggered, so handleDockToggled ()
		// won't run and the change is recorded by hand.
		RecordDockVisibility (dock, visible);
	}

	void DockManager::SetViewActionVisibility (QDockWidget *dock, bool visible)
	{
		const auto window = DockRecords_ [dock].Window_;

		const auto proxy = std::make_shared<Util::DefaultHookProxy> ();
		// A handler that cancels the proxy takes over, and the View menu is left as it is.
		emit hookDockWidgetActionVisToggled (proxy, window, dock, visible);
		if (proxy->IsCancelled ())
			return;

		const auto mw = qobject_cast<MainWindow*> (window);
		const auto menus = mw ? mw->GetMenuManager () : nullptr;
		const auto view = menus ? menus->GetSubMenu (MainWindowMenuManager::Role::View) : nullptr;
		if (!view)
			return;

		const auto action = dock->toggleViewAction ();
		if (visible)
			view->addAction (action);
		else
			view->removeAction (action);
	}

	void DockManager::MoveDockWidget (QDockWidget *dock, QMainWindow *from, QMainWindow *to)
	{
		DockRecords_ [dock].Window_ = to;
		// Taking the dock out of a window hides it.
		const auto wasShown = !dock->isHidden ();

		// The area has to be read before the removal, since afterwards the old window no longer
		// knows the dock.
		const auto area = from->dockWidgetArea (dock);
		from->removeDockWidget (dock);
		if (const auto tm = GetToolbarManager (from))
			tm->RemoveDock (dock);

		to->addDockWidget (area, dock);
		if (const auto tm = GetToolbarManager (to))
			tm->AddDock (dock, area);

		// A tab's docks follow the tab; the others come back as they were.
		if (wasShown && !DockRecords_.value (dock).Tab_)
			dock->show ();
	}

	QSet<QDockWidget*> DockManager::GetWindowDocks (QMainWindow *window) const
	{
		QSet<QDockWidget*> result;
		for (auto i = DockRecords_.begin (); i != DockRecords_.end (); ++i)
			if (i->Window_ == window)
				result << i.key ();
		return result;
	}

	QSet<QDockWidget*> DockManager::GetClosedDocks () const
	{
		return ClosedDocks_;
	}

	DockToolbarManager* DockManager::GetToolbarManager (QMainWindow *window) const
	{
		return ToolbarManagers_.value (window);
	}

	// Watches the docks without consuming their events: it returns false so that they still handle
	// them.
	bool DockManager::eventFilter (QObject *object, QEvent *event)
	{
		const auto dock = qobject_cast<QDockWidget*> (object);
		if (!dock)
			return false;

		switch (event->type ())
		{
		case QEvent::Close:
			// Only a close counts as the user's wish; hide () sends no Close event, so docks
			// hidden for a tab or a neighbour don't land here.
			ClosedDocks_ << dock;
			break;
		case QEvent::Hide:
			DockRecords_ [dock].Width_ = dock->width ();
			break;
		case QEvent::Show:
		{
			const auto width = DockRecords_ [dock].Width_;
			if (width <= 0)
				break;

			const auto minWidth = dock->minimumWidth ();
			const auto maxWidth = dock->maximumWidth ();
			// Equal limits force the layout to use the old width. A dock hidden at 300 with limits
			// 80 and 500 is shown with both at 300; revertDockSizes () then restores 80 and 500
			// and asks the window for 300 again.
			dock->setMinimumWidth (width);
			dock->setMaximumWidth (width);
			// Once the layout has given the dock its width, it may be resized again.
			QMetaObject::invokeMethod (this,
					"revertDockSizes",
					Qt::QueuedConnection,
					Q_ARG (QPointer<QDockWidget>, dock),
					Q_ARG (int, minWidth),
					Q_ARG (int, maxWidth));
			break;
		}
		default:
			break;
		}
		return false;
	}

	// Keeps ClosedDocks_ in step with the user's choice. Reopening a closed dock also offers its
	// action to the tool bar again, while showing one that was not closed changes nothing.
	void DockManager::RecordDockVisibility (QDockWidget *dock, bool visible)
	{
		if (!visible)
		{
			ClosedDocks_ << dock;
			return;
		}

		if (!ClosedDocks_.remove (dock))
			return;

		const auto window = DockRecords_ [dock].Window_;
		if (const auto tm = GetToolbarManager (window))
			tm->AddDock (dock, window->dockWidgetArea (dock));
	}

	// Has to run while the tab is still in the old window, because tabIndex is looked up in that
	// window's tab widget.
	void DockManager::handleTabMove (int fromWindow, int toWindow, int tabIndex)
	{
		const auto from = RootWM_->GetMainWindow (fromWindow);
		const auto to = RootWM_->GetMainWindow (toWindow);
		const auto tabWidget = RootWM_->GetTabWidget (fromWindow);
		if (!from || !to || !tabWidget)
			return;

		const auto tab = tabWidget->Widget (tabIndex);
		if (!tab)
			return;

		// Iterates over a copy, since MoveDockWidget () writes to DockRecords_ and could
		// invalidate the iterators.
		const auto records = DockRecords_;
		for (auto i = records.begin (); i != records.end (); ++i)
			if (i->Tab_ == tab)
				MoveDockWidget (i.key (), from, to);
	}

	// Sorts the window's docks by their tab: those of other tabs are hidden and leave the tool
	// bars, while the current tab's and the unbound ones are shown unless closed.
	void DockManager::handleTabChanged (QWidget *tab)
	{
		const auto windowIndex = RootWM_->GetWindowForTab (qobject_cast<ITabWidget*> (tab));
		const auto window = RootWM_->GetMainWindow (windowIndex);
		if (!window)
			return;
		const auto tm = GetToolbarManager (window);

		QList<QDockWidget*> unbound;
		QList<QDockWidget*> ofTab;
		// A copy again: hide () reaches eventFilter (), which writes the width into DockRecords_
		// during the loop.
		const auto records = DockRecords_;
		for (auto i = records.begin (); i != records.end (); ++i)
		{
			if (i->Window_ != window)
				continue;

			const auto dock = i.key ();
			if (i->Tab_ && i->Tab_ != tab)
			{
				dock->hide ();
				if (tm)
					tm->RemoveDock (dock);
			}
			else if (!ClosedDocks_.contains (dock))
				(i->Tab_ ? ofTab : unbound) << dock;
		}

		// The tab's own docks come last, so they are the ones shown on their sides.
		for (const auto dock : unbound + ofTab)
		{
			// Floating docks are shown too, but get no tool bar action as they sit on no side.
			dock->show ();
			if (tm && !dock->isFloating ())
				tm->AddDock (dock, window->dockWidgetArea (dock));
		}
	}

	void DockManager::revertDockSizes (QPointer<QDockWidget> dock, int minWidth, int maxWidth)
	{
		// The call was queued, so the dock may have been deleted in the meantime; the QPointer is
		// null then.
		if (!dock)
			return;
		// The layout keeps the width it gave the dock only when told so.
		const auto width = dock->width ();
		dock->setMinimumWidth (minWidth);
		dock->setMaximumWidth (maxWidth);
		const auto window = qobject_cast<QMainWindow*> (dock->parentWidget ());
		if (window && !dock->isFloating ())
			window->resizeDocks ({ dock }, { width }, Qt::Horizontal);
	}

	// Runs from the QObject destructor, when the QDockWidget part is gone. The pointer serves only
	// as a key, and the action is found by searching the hash by value.
	void DockManager::handleDockDestroyed ()
	{
		// Only the address is left of the dock.
		const auto dock = static_cast<QDockWidget*> (sender ());
		const auto action = ToggleActionDocks_.key (dock);

		const auto window = DockRecords_.value (dock).Window_;
		if (const auto tm = GetToolbarManager (window))
			tm->RemoveDock (dock, action);

		DockRecords_.remove (dock);
		ToggleActionDocks_.remove (action);
		ClosedDocks_.remove (dock);
	}

	void DockManager::handleDockToggled (bool checked)
	{
		const auto dock = ToggleActionDocks_.value (static_cast<QAction*> (sender ()));
		if (!dock)
		{
			qWarning () << VELNOR_FUNC_INFO << "unknown toggler" << sender ();
			return;
		}
		RecordDockVisibility (dock, checked);
	}

	// Gives the window its tool bar manager. The window is the manager's parent and deletes it, so
	// only the hash entry has to be dropped when the window goes.
	void DockManager::handleWindow (int index)
	{
		const auto window = qobject_cast<MainWindow*> (RootWM_->GetMainWindow (index));
		if (!window)
			return;

		ToolbarManagers_ [window] = new DockToolbarManager { window, this, Relay_ };
		connect (window,
				&QObject::destroyed,
				this,
				[this, window] { ToolbarManagers_.remove (window); });
	}
}
