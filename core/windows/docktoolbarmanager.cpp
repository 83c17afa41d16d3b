/*
 * Keeps the toggle actions of docked docks on four side tool bars and lets one dock per side be
 * visible. Showing a dock checks its action, which hides the others on that bar; removing an
 * action brings back the last remaining dock that is not closed. Shows are deferred to the event
 * loop and checked again there, as the dock's state may have changed by then. The two RemoveDock
 * () overloads differ in whether the dock's signals stay connected.
 */
#include "windows/docktoolbarmanager.h"
#include <QAction>
#include <QDockWidget>
#include <QTimer>
#include <QToolBar>
#include <QtDebug>
#include <util/util/signature.h>
#include <util/xpc/basehookinterconnector.h>
#include <util/xpc/defaulthookproxy.h>
#include "windows/dockmanager.h"
#include "windows/mainwindow.h"

namespace Velnor
{
	DockToolbarManager::DockToolbarManager (MainWindow *window, DockManager *manager,
			Util::BaseHookInterconnector *relay)
	: QObject { window }
	, Window_ { window }
	, Manager_ { manager }
	{
		if (relay)
			relay->RegisterHookable (this);

		// Only these four areas get an entry; AddDock () and updateDockLocation () treat another
		// area as having no bar.
		for (const auto area : { Qt::LeftDockWidgetArea, Qt::RightDockWidgetArea,
					Qt::TopDockWidgetArea, Qt::BottomDockWidgetArea })
		{
			const auto bar = window->GetDockToolbar (area);
			bar->setFloatable (false);
			bar->setMovable (false);
			bar->hide ();
			bar->setToolButtonStyle (Qt::ToolButtonIconOnly);
			AreaToolbars_ [area] = bar;
		}
	}

	void DockToolbarManager::AddDock (QDockWidget *dock, Qt::DockWidgetArea area)
	{
		const auto bar = AreaToolbars_.value (area);
		if (!bar)
			return;

		const auto action = dock->toggleViewAction ();
		if (bar->actions ().contains (action))
		{
			qWarning () << VELNOR_FUNC_INFO << "double-adding" << dock << dock->windowTitle ();
			return;
		}

		emit hookAddingDockAction (std::make_shared<Util::DefaultHookProxy> (), Window_, action, area);
		bar->addAction (action);

		// A single dock needs no switcher: the first action leaves the bar hidden, the second
		// shows it unless a hook cancels. RemoveDock () hides it again below two.
		if (bar->actions ().size () > 1)
		{
			const auto proxy = std::make_shared<Util::DefaultHookProxy> ();
			emit hookDockBarWillBeShown (proxy, Window_, bar, area);
			if (!proxy->IsCancelled ())
				bar->show ();
		}

		ActionDocks_ [action] = dock;

		// A dock that floated kept its connections, so adding it back must not connect them a
		// second time.
		connect (dock,
				&QDockWidget::dockLocationChanged,
				this,
				&DockToolbarManager::updateDockLocation,
				Qt::UniqueConnection);
		connect (dock,
				&QDockWidget::topLevelChanged,
				this,
				&DockToolbarManager::handleDockFloating,
				Qt::UniqueConnection);
		connect (action,
				&QAction::toggled,
				this,
				&DockToolbarManager::handleActionToggled,
				Qt::UniqueConnection);

		// An action that is checked already emits no toggled, so the neighbours are hidden by hand
		// here.
		if (action->isChecked ())
		{
			HandleActionToggled (action, true);
			ShowLater (dock);
		}
	}

	void DockToolbarManager::RemoveDock (QDockWidget *dock)
	{
		const auto action = dock->toggleViewAction ();
		// Disconnected before the action is taken off, so that later moves and toggles of the dock
		// no longer reach this window's manager.
		disconnect (dock, &QDockWidget::dockLocationChanged, this, &DockToolbarManager::updateDockLocation);
		disconnect (dock, &QDockWidget::topLevelChanged, this, &DockToolbarManager::handleDockFloating);
		disconnect (action, &QAction::toggled, this, &DockToolbarManager::handleActionToggled);
		RemoveDock (dock, action);
	}

	void DockToolbarManager::RemoveDock (QDockWidget*, QAction *toggleAction)
	{
		const auto& closed = Manager_ ? Manager_->GetClosedDocks () : QSet<QDockWidget*> {};
		const auto proxy = std::make_shared<Util::DefaultHookProxy> ();
		// Goes over all four sides, including those the action was not on. With actions A, B, C on
		// a bar and C removed, B is shown; if B is closed, A is.
		for (auto i = AreaToolbars_.begin (); i != AreaToolbars_.end (); ++i)
		{
			const auto bar = i.value ();
			if (bar->actions ().contains (toggleAction))
			{
				emit hookRemovingDockAction (proxy, Window_, toggleAction, i.key ());
				bar->removeAction (toggleAction);
			}

			const auto& actions = bar->actions ();
			if (actions.size () < 2)
				bar->hide ();

			// Each side shows the dock of its last action that is not closed.
			for (auto a = actions.crbegin (); a != actions.crend (); ++a)
			{
				const auto dock = DockOf (*a);
				if (!dock || closed.contains (dock))
					continue;
				ShowLater (dock);
				break;
			}
		}
		ActionDocks_.remove (toggleAction);
	}

	// Hides the other checked docks on the action's bar. Each hide unchecks an action and comes
	// back here with checked false, where the early return ends the chain. As hide () is no close,
	// those docks can be brought back later.
	void DockToolbarManager::HandleActionToggled (QAction *action, bool checked)
	{
		if (!checked)
			return;

		for (const auto bar : AreaToolbars_)
		{
			const auto& actions = bar->actions ();
			if (!actions.contains (action))
				continue;

			for (const auto other : actions)
				if (other != action && other->isChecked ())
					if (const auto dock = DockOf (other))
						dock->hide ();
		}
	}

	// The QPointer covers a dock deleted before the timer fires, and with this as context the call
	// is dropped if the manager goes first.
	void DockToolbarManager::ShowLater (QDockWidget *dock)
	{
		// By then the dock may have left the tool bars (its tab stopped being current, it
		// floats, it moved) or been closed: it is shown only if it is still on one.
		QTimer::singleShot (0,
				this,
				[this, dock = QPointer<QDockWidget> { dock }]
				{
					if (!dock || !ActionDocks_.contains (dock->toggleViewAction ()))
						return;
					if (Manager_ && Manager_->GetClosedDocks ().contains (dock))
						return;
					dock->show ();
				});
	}

	QDockWidget* DockToolbarManager::DockOf (QAction *action) const
	{
		const auto dock = ActionDocks_.value (action);
		if (!dock)
			qWarning () << VELNOR_FUNC_INFO << "no dock for action" << action;
		return dock;
	}

	void DockToolbarManager::updateDockLocation (Qt::DockWidgetArea area)
	{
		const auto dock = qobject_cast<QDockWidget*> (sender ());
		if (!dock)
			return;

		// A dock that floats is in no area; it is still followed, to be put back when docked.
		if (!AreaToolbars_.contains (area))
		{
			// This overload leaves the signals connected, so the next dockLocationChanged still
			// arrives here.
			RemoveDock (dock, dock->toggleViewAction ());
			return;
		}

		// Removal comes first, or the action would end up on two bars, or be refused as a double
		// when the area is unchanged.
		RemoveDock (dock);
		AddDock (dock, area);
	}

	void DockToolbarManager::handleDockFloating (bool floating)
	{
		const auto dock = qobject_cast<QDockWidget*> (sender ());
		// Only floating needs work here; docking again is handled by updateDockLocation ().
		if (dock && floating)
			RemoveDock (dock, dock->toggleViewAction ());
	}

	void DockToolbarManager::handleActionToggled (bool checked)
	{
		if (const auto action = qobject_cast<QAction*> (sender ()))
			HandleActionToggled (action, checked);
	}
}
