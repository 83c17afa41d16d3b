/*
 * Keeps a window's tabs, their names and the menus merged into the main window in step. TabNames_
 * runs parallel to the tab widget's pages, so each insertion, removal, rename and move has to
 * change both at the same index. Closing takes two steps: the overload of remove for an index asks
 * the page to go, and the one for a widget takes the tab out. When the current tab changes, the
 * old page is deactivated and its menus withdrawn before the new page's menus are merged and it is
 * activated.
 */
#include "windows/tabmanager.h"
#include <stdexcept>
#include <QAction>
#include <QCoreApplication>
#include <QToolBar>
#include <QtDebug>
#include <util/util/signature.h>
#include <interfaces/ihavetabs.h>
#include "shell/xmlsettingsmanager.h"
#include "windows/mainwindow.h"
#include "windows/mainwindowmenumanager.h"
#include "windows/newtabmenumanager.h"
#include "windows/tabwidget.h"

namespace Velnor
{
	TabManager::TabManager (SeparateTabWidget *tabWidget, MainWindow *window,
			NewTabMenuManager *newTabMenu, QObject *parent)
	: QObject { parent }
	, TabWidget_ { tabWidget }
	, MainWindow_ { window }
	, NewTabMenu_ { newTabMenu }
	{
		// Tabs may be there before the manager is, and without their names the indexes of
		// TabNames_ would be off from the start.
		for (int i = 0; i < TabWidget_->WidgetCount (); ++i)
			TabNames_ << TabWidget_->TabText (i);

		TabWidget_->SetTabManager (this);

		connect (TabWidget_,
				&SeparateTabWidget::tabCloseRequested,
				this,
				qOverload<int> (&TabManager::remove));
		connect (TabWidget_,
				&SeparateTabWidget::currentChanged,
				this,
				&TabManager::handleCurrentChanged);
		connect (TabWidget_,
				&SeparateTabWidget::tabWasMoved,
				this,
				&TabManager::handleMoveHappened);
		connect (TabWidget_,
				&SeparateTabWidget::pageDestroyed,
				this,
				&TabManager::handlePageDestroyed);

		const auto closeAll = new QAction { tr ("Close all but this"), this };
		closeAll->setProperty ("ActionIcon", "tab-close-other");
		connect (closeAll,
				&QAction::triggered,
				this,
				&TabManager::handleCloseAllButCurrent);
		TabWidget_->AddTabBarAction (closeAll);
	}

	QToolBar* TabManager::GetToolBar (int index) const
	{
		const auto page = TabWidget_->Widget (index);
		const auto itw = qobject_cast<ITabWidget*> (page);
		if (!itw)
			return nullptr;

		// The call goes into the page's own code, so an exception is logged and answered with
		// null, and the window simply gets no toolbar.
		try
		{
			return itw->GetToolBar ();
		}
		catch (const std::exception& e)
		{
			qWarning () << VELNOR_FUNC_INFO << "failed to ITabWidget::GetToolBar" << e.what () << page;
		}
		catch (...)
		{
			qWarning () << VELNOR_FUNC_INFO << "failed to ITabWidget::GetToolBar" << page;
		}
		return nullptr;
	}

	QWidget* TabManager::GetCurrentWidget () const
	{
		return TabWidget_->CurrentWidget ();
	}

	QWidget* TabManager::GetWidget (int index) const
	{
		return TabWidget_->Widget (index);
	}

	int TabManager::GetWidgetCount () const
	{
		return TabWidget_->WidgetCount ();
	}

	int TabManager::GetTabIndex (QWidget *tab) const
	{
		return TabWidget_->IndexOf (tab);
	}

	void TabManager::RefreshWindowTitle ()
	{
		if (!MainWindow_)
			return;
		const auto index = TabWidget_->CurrentIndex ();
		MainWindow_->SetAdditionalTitle (index >= 0 && index < TabWidget_->WidgetCount () ?
				TabNames_.value (index) :
				QString {});
	}

	QStringList TabManager::GetTabNames () const
	{
		return TabNames_;
	}

	void TabManager::SetTabNames (const QStringList& names)
	{
		TabNames_ = names;
	}

	// Guards against a loop: an event the page ignores can travel up its parents and come back
	// here while sendEvent is running. The pointer is then found in ForwardedEvents_, taken out,
	// and the event goes no further. If it doesn't come back, the last line takes it out.
	void TabManager::ForwardToCurrentTab (QEvent *event)
	{
		if (ForwardedEvents_.removeOne (event))
			return;

		ForwardedEvents_ << event;
		if (const auto page = GetCurrentWidget ())
			QCoreApplication::sendEvent (page, event);
		ForwardedEvents_.removeOne (event);
	}

	void TabManager::add (const QString& name, QWidget *tab)
	{
		add (name, tab, {});
	}

	void TabManager::add (const QString& name, QWidget *tab, QIcon icon)
	{
		// Adding a page twice would give it a second name without a second tab.
		if (tab && TabWidget_->IndexOf (tab) >= 0)
			return;

		// A null icon means the one of the tab class. A page that isn't an ITabWidget is refused
		// here, before a name or tab is added.
		if (icon.isNull ())
		{
			const auto itw = qobject_cast<ITabWidget*> (tab);
			if (!itw)
			{
				qWarning () << VELNOR_FUNC_INFO << tab << "doesn't implement ITabWidget";
				return;
			}
			icon = itw->GetTabClassInfo ().Icon_;
			if (NewTabMenu_ && (itw->GetTabClassInfo ().Features_ & SingleInstance))
				NewTabMenu_->SingleAdded (itw);
		}

		if (XmlSettingsManager::Instance ().property ("OpenTabNext").toBool ())
		{
			// With three tabs and the first current, the new one goes to min (0 + 1, 3) = 1; with
			// the last current, to 3, the end. With no current tab, -1 + 1 puts it first.
			const auto pos = std::min (TabWidget_->CurrentIndex () + 1, TabWidget_->WidgetCount ());
			// The name goes in before the tab, because inserting may change the current tab, and
			// handleCurrentChanged reads the title from TabNames_.
			TabNames_.insert (std::min (pos, static_cast<int> (TabNames_.size ())), name);
			TabWidget_->InsertTab (pos, tab, icon, name);
		}
		else
		{
			TabNames_ << name;
			TabWidget_->AddTab (tab, icon, name);
		}

		RefreshWindowTitle ();
	}

	void TabManager::remove (QWidget *tab)
	{
		// Taken before the removal, since the name has to be deleted at this index and the page
		// can't be looked up afterwards.
		const auto index = TabWidget_->IndexOf (tab);
		if (!TabWidget_->WidgetCount () || index < 0)
			return;

		TabWidget_->RemoveTab (index);
		// A hook may have kept the tab.
		if (TabWidget_->IndexOf (tab) >= 0)
			return;

		// Done once the tab is known to be gone; dropping the name of a kept tab would shift the
		// names after it. The title is then set again, as it may have been read from the old list
		// during the removal.
		TabNames_.removeAt (index);
		RefreshWindowTitle ();

		const auto itw = qobject_cast<ITabWidget*> (tab);
		if (!itw)
		{
			qWarning () << VELNOR_FUNC_INFO << tab << "doesn't implement ITabWidget";
			return;
		}

		if (!NewTabMenu_)
			return;
		// The page is still asked for its class here, so it must outlive its removal from the tab
		// widget.
		const auto features = itw->GetTabClassInfo ().Features_;
		if (features & SingleInstance)
			NewTabMenu_->SingleRemoved (itw);
		// A class the user closed is not opened by itself at the next start.
		if (features & AutoOpen)
			NewTabMenu_->ToggleHide (itw, true);
	}

	// Leaves the tab and its name in place and asks the page to remove itself. A page may
	// therefore still be there when this returns, and an exception it throws is logged here.
	void TabManager::remove (int index)
	{
		if (!TabWidget_->WidgetCount ())
			return;

		const auto page = TabWidget_->Widget (index);
		const auto itw = qobject_cast<ITabWidget*> (page);
		if (!itw)
		{
			qWarning () << VELNOR_FUNC_INFO << page << "doesn't implement ITabWidget";
			return;
		}

		try
		{
			itw->Remove ();
		}
		catch (const std::exception& e)
		{
			qWarning () << VELNOR_FUNC_INFO << "failed to ITabWidget::Remove" << e.what () << page;
		}
		catch (...)
		{
			qWarning () << VELNOR_FUNC_INFO << "failed to ITabWidget::Remove" << page;
		}
	}

	void TabManager::removeByContents (QWidget *tab)
	{
		// Goes through the page's Remove, unlike remove with a widget, which takes the tab out
		// directly.
		remove (TabWidget_->IndexOf (tab));
	}

	void TabManager::changeTabName (QWidget *tab, const QString& name)
	{
		const auto index = TabWidget_->IndexOf (tab);
		if (index < 0)
			return;

		TabWidget_->SetTabText (index, name);
		// Writes in place, which needs TabNames_ to have an entry for every tab.
		TabNames_ [index] = name;
		RefreshWindowTitle ();
	}

	void TabManager::changeTabIcon (QWidget *tab, const QIcon& icon)
	{
		const auto index = TabWidget_->IndexOf (tab);
		if (index >= 0)
			TabWidget_->SetTabIcon (index, icon);
	}

	void TabManager::bringToFront (QWidget *tab)
	{
		if (TabWidget_->IndexOf (tab) < 0)
			return;
		TabWidget_->setCurrentWidget (tab);
		if (MainWindow_)
			MainWindow_->showMain ();
	}

	void TabManager::rotateLeft ()
	{
		const auto count = TabWidget_->WidgetCount ();
		if (!count)
			return;
		const auto index = TabWidget_->CurrentIndex ();
		// Wraps around: of three tabs, 0 goes to 2. No current tab, -1, leads to the last one as
		// well.
		TabWidget_->setCurrentTab (index > 0 ? index - 1 : count - 1);
	}

	void TabManager::rotateRight ()
	{
		const auto count = TabWidget_->WidgetCount ();
		if (!count)
			return;
		const auto index = TabWidget_->CurrentIndex ();
		TabWidget_->setCurrentTab (index >= count - 1 ? 0 : index + 1);
	}

	void TabManager::navigateToTabNumber ()
	{
		// Meant to be reached by a signal whose sender carries the number, counted from 0. A
		// direct call gives -1 and does nothing; a sender without the property gives 0, the first
		// tab.
		const auto number = sender () ? sender ()->property ("TabNumber").toInt () : -1;
		if (number >= 0 && number < TabWidget_->WidgetCount ())
			TabWidget_->setCurrentTab (number);
	}

	void TabManager::WithdrawMergedMenus ()
	{
		if (MainWindow_ && !MergedMenus_.isEmpty ())
			MainWindow_->GetMenuManager ()->RemoveMenus (MergedMenus_);
		// Cleared even without a main window, so the same menus are not withdrawn twice.
		MergedMenus_.clear ();
	}

	void TabManager::handleCurrentChanged (int index)
	{
		// An index past the last page leaves the title, the menus and the active page as they are.
		if (index >= TabWidget_->WidgetCount ())
			return;

		RefreshWindowTitle ();

		if (const auto prev = qobject_cast<ITabWidget*> (TabWidget_->GetPreviousWidget ()))
			prev->HandleTabDeactivated ();

		// Whatever the tab count, the old tab's menus go before the new tab's come.
		WithdrawMergedMenus ();

		const auto page = TabWidget_->Widget (index);
		const auto itw = qobject_cast<ITabWidget*> (page);
		if (!itw)
		{
			// Having no page at all is normal, so it isn't warned about; the old page's menus are
			// gone by now either way.
			if (page)
				qWarning () << VELNOR_FUNC_INFO << page << "doesn't implement ITabWidget";
			return;
		}

		const auto& menus = itw->GetWindowMenus ();
		if (MainWindow_)
			MainWindow_->GetMenuManager ()->AddMenus (menus);
		// Kept as they were merged, so that exactly these are withdrawn later, even if the page
		// would answer GetWindowMenus differently by then.
		MergedMenus_ = menus;

		emit currentTabChanged (page);
		itw->HandleTabActivated ();
	}

	void TabManager::handleMoveHappened (int from, int to)
	{
		// Follows the tab's move: A, B, C moved from 0 to 2 becomes B, C, A.
		if (from < TabNames_.size () && to < TabNames_.size ())
			TabNames_.move (from, to);
		RefreshWindowTitle ();
	}

	void TabManager::handleCloseAllButCurrent ()
	{
		if (!qobject_cast<QAction*> (sender ()))
		{
			qWarning () << VELNOR_FUNC_INFO << "sender is not a QAction*" << sender ();
			return;
		}

		// The spared tab is the one whose context menu was opened, which need not be the current
		// one.
		const auto spared = TabWidget_->GetContextMenuTabIndex ();
		// Counts down so that a tab closed on the way doesn't shift those still to come: of four
		// tabs with 1 spared, it asks 3, 2 and then 0.
		for (int i = TabWidget_->WidgetCount () - 1; i >= 0; --i)
			if (i != spared)
				remove (i);
	}

	void TabManager::handlePageDestroyed (int index)
	{
		// The page is already gone, so its index is all there is to go by. Without this, the later
		// names would each belong to the wrong tab.
		if (index < TabNames_.size ())
			TabNames_.removeAt (index);
		RefreshWindowTitle ();
	}
}
