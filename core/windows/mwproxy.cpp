/*
 * Forwards requests about one main window to that window, and requests about docks to the dock
 * manager. The dock manager may be null: dock calls that need it pass through HasDocks first and
 * then do nothing but log a warning. The window pointer is used without a check, so it must be
 * valid whenever a call is forwarded.
 */
#include "windows/mwproxy.h"
#include <QAction>
#include <QDockWidget>
#include <QSplitter>
#include <QToolBar>
#include <QtDebug>
#include <util/util/signature.h>
#include "windows/dockmanager.h"
#include "windows/mainwindow.h"

namespace Velnor
{
	MWProxy::MWProxy (MainWindow *window, DockManager *docks, QObject *parent)
	: QObject { parent }
	, Window_ { window }
	, Docks_ { docks }
	{
	}

	MainWindow* MWProxy::GetMainWindow () const
	{
		return Window_;
	}

	bool MWProxy::HasDocks () const
	{
		if (!Docks_)
			qWarning () << VELNOR_FUNC_INFO << "no dock manager";
		return Docks_;
	}

	void MWProxy::AddDockWidget (Qt::DockWidgetArea area, QDockWidget *dock)
	{
		if (!HasDocks ())
			return;
		// The manager receives the dock first, so the view action is switched on for a dock it has
		// already been given.
		Docks_->AddDockWidget (dock, area);
		SetViewActionVisibility (dock, true);
	}

	void MWProxy::AssociateDockWidget (QDockWidget *dock, QWidget *tab)
	{
		if (HasDocks ())
			Docks_->AssociateDockWidget (dock, tab);
	}

	void MWProxy::SetDockWidgetVisibility (QDockWidget *dock, bool visible)
	{
		if (HasDocks ())
			Docks_->SetDockVisibility (dock, visible);
	}

	void MWProxy::SetViewActionVisibility (QDockWidget *dock, bool visible)
	{
		if (HasDocks ())
			Docks_->SetViewActionVisibility (dock, visible);
	}

	void MWProxy::SetViewActionShortcut (QDockWidget *dock, const QKeySequence& sequence)
	{
		// Works without a dock manager, because the toggle action belongs to the dock itself.
		dock->toggleViewAction ()->setShortcut (sequence);
	}

	void MWProxy::AddToolbar (QToolBar *bar, Qt::ToolBarArea area)
	{
		bar->setParent (Window_);
		Window_->addToolBar (area, bar);
	}

	void MWProxy::AddSideWidget (QWidget *widget, WidgetArea area)
	{
		switch (area)
		{
		case AreaLeft:
			// Index 0 puts the widget before all others in the splitter, while addWidget below
			// puts it after them.
			Window_->GetMainSplitter ()->insertWidget (0, widget);
			break;
		case AreaRight:
			Window_->GetMainSplitter ()->addWidget (widget);
			break;
		case AreaReserved:
			qWarning () << VELNOR_FUNC_INFO << "not implemented yet";
			break;
		}
	}

	void MWProxy::ToggleVisibility ()
	{
		Window_->showHideMain ();
	}

	void MWProxy::ShowMain ()
	{
		Window_->showMain ();
	}

	QMenu* MWProxy::GetMainMenu ()
	{
		return Window_->GetMainMenu ();
	}

	void MWProxy::HideMainMenu ()
	{
		Window_->HideMainMenu ();
	}
}
