/*
 * Keeps a tab bar, a stack of pages and a row for the current page's tool bar in step. Pages_,
 * FullTabTexts_ and the stack share one order, and the bar has one more slot after them for the
 * new-tab button. A switch goes through the bar: setCurrentTab moves it, and its currentChanged
 * signal runs setCurrentIndex, which swaps tool bar and page. Pages_ and the stack are updated
 * before the bar gains or loses a tab, because the bar's signals lead back here at once. Listeners
 * can cancel a text change or a removal through a hook's proxy.
 */
#include "windows/tabwidget.h"
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>
#include <util/util/signature.h>
#include <util/xpc/defaulthookproxy.h>
#include <interfaces/core/irootwindowsmanager.h>
#include <interfaces/ihavetabs.h>
#include "shell/xmlsettingsmanager.h"
#include "windows/mainwindow.h"
#include "windows/tabbar.h"
#include "windows/tabwidgetmenus.h"
#include "windows/tabmanager.h"

namespace Velnor
{
	namespace
	{
		IHookProxy_ptr MakeProxy ()
		{
			return std::make_shared<Util::DefaultHookProxy> ();
		}

		// Only for proxies from MakeProxy, since the cast is unchecked. The answer is read as soon
		// as the emit returns, so a listener has to cancel from a direct connection.
		bool IsCancelled (const IHookProxy_ptr& proxy)
		{
			return static_cast<Util::DefaultHookProxy*> (proxy.get ())->IsCancelled ();
		}
	}

	SeparateTabWidget::SeparateTabWidget (QWidget *parent)
	: QWidget { parent }
	, Stack_ { new QStackedWidget { this } }
	, TabBar_ { new SeparateTabBar { this } }
	, NewTabButton_ { new QToolButton { this } }
	, LeftCornerBar_ { new QToolBar { this } }
	, RightCornerBar_ { new QToolBar { this } }
	, TabRowLayout_ { new QHBoxLayout }
	, ToolBarRowLayout_ { new QHBoxLayout }
	, VerticalLayout_ { new QVBoxLayout { this } }
	, NewTabAction_ { new QAction { this } }
	{
		auto& xsm = XmlSettingsManager::Instance ();
		// The slots are given by name, so renaming one means changing its string here too.
		xsm.RegisterObject ("SelectionBehavior", this, "handleSelectionBehavior");
		xsm.RegisterObject ("TabBarPosition", this, "handleTabBarPosition");

		handleSelectionBehavior ();

		TabBar_->SetTabWidget (this);
		TabBar_->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Minimum);

		const auto cornerLayout = [] (QToolBar *bar)
		{
			bar->setSizePolicy (QSizePolicy::Minimum, QSizePolicy::Minimum);
			bar->setMaximumHeight (25);
			const auto lay = new QVBoxLayout;
			lay->setContentsMargins (0, 0, 0, 0);
			lay->addWidget (bar);
			return lay;
		};

		TabRowLayout_->setContentsMargins (0, 0, 0, 0);
		TabRowLayout_->setSpacing (0);
		TabRowLayout_->addLayout (cornerLayout (LeftCornerBar_));
		TabRowLayout_->addWidget (TabBar_);
		TabRowLayout_->addLayout (cornerLayout (RightCornerBar_));

		ToolBarRowLayout_->setContentsMargins (0, 0, 0, 0);
		ToolBarRowLayout_->setSpacing (0);
		ToolBarRowLayout_->addSpacerItem (new QSpacerItem { 1, 1, QSizePolicy::Minimum, QSizePolicy::Minimum });

		VerticalLayout_->setContentsMargins (0, 0, 0, 0);
		VerticalLayout_->setSpacing (0);
		VerticalLayout_->addLayout (ToolBarRowLayout_);
		VerticalLayout_->addWidget (Stack_);

		// The other rows must be in place first: with "Bottom" the tab row is appended, and it
		// lands under the tool bar row and the stack only if both are already there.
		handleTabBarPosition ();

		connect (TabBar_, &SeparateTabBar::addDefaultTab, this, &SeparateTabWidget::handleAddDefaultTab);
		connect (NewTabAction_, &QAction::triggered, this, &SeparateTabWidget::handleAddDefaultTab);
		connect (TabBar_, &SeparateTabBar::tabWasInserted, this, &SeparateTabWidget::tabInserted);
		connect (TabBar_, &SeparateTabBar::tabWasRemoved, this, &SeparateTabWidget::tabWasRemoved);
		connect (TabBar_, &QTabBar::tabCloseRequested, this, &SeparateTabWidget::tabCloseRequested);
		connect (TabBar_, &QTabBar::tabMoved, this, &SeparateTabWidget::handleTabMoved);
		connect (TabBar_, &QTabBar::currentChanged, this, &SeparateTabWidget::setCurrentIndex);
		connect (TabBar_, &QWidget::customContextMenuRequested, this, &SeparateTabWidget::handleContextMenuRequested);
		connect (TabBar_, &SeparateTabBar::releasedMouseAfterMove, this, &SeparateTabWidget::releaseMouseAfterMove);

		SetupNewTabButton (this, NewTabButton_);
		TabBar_->SetNewTabButton (NewTabButton_);
	}

	// QWidget's destructor deletes the children while connections to this object still stand.
	// Without these disconnects a dying page or action would call a slot that edits lists already
	// destroyed.
	SeparateTabWidget::~SeparateTabWidget ()
	{
		// Children (the tab manager's actions, the pages) go after our fields.
		for (const auto& action : TabBarActions_)
			if (action)
				disconnect (action, nullptr, this, nullptr);
		for (const auto page : Pages_)
			disconnect (page, nullptr, this, nullptr);
	}

	void SeparateTabWidget::SetMainWindow (MainWindow *window, IRootWindowsManager *rootWM)
	{
		MainWindow_ = window;
		RootWM_ = rootWM;
		TabBar_->SetMainWindow (window);
	}

	void SeparateTabWidget::SetTabManager (TabManager *manager)
	{
		TabManager_ = manager;
	}

	TabManager* SeparateTabWidget::GetTabManager () const
	{
		return TabManager_;
	}

	MainWindow* SeparateTabWidget::GetMainWindow () const
	{
		return MainWindow_;
	}

	int SeparateTabWidget::GetWindowIndex () const
	{
		return RootWM_ && MainWindow_ ? RootWM_->GetWindowIndex (MainWindow_) : -1;
	}

	QObject* SeparateTabWidget::GetQObject ()
	{
		return this;
	}

	int SeparateTabWidget::WidgetCount () const
	{
		return Pages_.size ();
	}

	// Null for an index outside the pages, including -1 and the new-tab slot. TakeTab and the menu
	// functions rely on that instead of checking ranges.
	QWidget* SeparateTabWidget::Widget (int index) const
	{
		return Pages_.value (index);
	}

	int SeparateTabWidget::IndexOf (QWidget *page) const
	{
		return Pages_.indexOf (page);
	}

	QMenu* SeparateTabWidget::GetTabMenu (int index)
	{
		const auto menu = MakeTabContextMenu (this, index);
		emit hookTabContextMenuFill (MakeProxy (), menu, index, GetWindowIndex ());
		return menu;
	}

	QList<QAction*> SeparateTabWidget::GetTabBarActions () const
	{
		QList<QAction*> result;
		for (const auto& action : TabBarActions_)
			result << action.data ();
		return result;
	}

	QString SeparateTabWidget::TabText (int index) const
	{
		return FullTabTexts_.value (index);
	}

	void SeparateTabWidget::SetTabText (int index, const QString& text)
	{
		if (index < 0 || index >= WidgetCount ())
		{
			qWarning () << VELNOR_FUNC_INFO << "invalid index" << index;
			return;
		}

		const auto proxy = MakeProxy ();
		emit hookTabSetText (proxy, index, GetWindowIndex ());
		if (IsCancelled (proxy))
			return;

		auto shown = text;
		// QTabBar takes a single & as a shortcut mark, so "R&D" goes in as "R&&D" and is shown as
		// "R&D". The tooltip and the stored text keep the plain form.
		shown.replace ("&", "&&");
		TabBar_->setTabText (index, shown);
		TabBar_->setTabToolTip (index, text);
		// Empty text blanks the label and the tooltip, but TabText goes on returning the stored
		// text.
		if (!text.isEmpty ())
			FullTabTexts_ [index] = text;
	}

	QIcon SeparateTabWidget::TabIcon (int index) const
	{
		return TabBar_->tabIcon (index);
	}

	QWidget* SeparateTabWidget::TabButton (int index, QTabBar::ButtonPosition position) const
	{
		return TabBar_->tabButton (index, position);
	}

	QTabBar::ButtonPosition SeparateTabWidget::GetCloseButtonPosition () const
	{
		return TabBar_->GetCloseButtonPosition ();
	}

	void SeparateTabWidget::SetTabClosable (int index, bool closable, QWidget *closeButton)
	{
		TabBar_->SetTabClosable (index, closable, closeButton);
	}

	int SeparateTabWidget::CurrentIndex () const
	{
		return TabBar_->currentIndex ();
	}

	// Both ends must be page positions, which keeps the new-tab slot last. The lists follow in
	// handleTabMoved, when the bar reports the move.
	void SeparateTabWidget::MoveTab (int from, int to)
	{
		if (from < 0 || to < 0 || from >= WidgetCount () || to >= WidgetCount ())
		{
			qWarning () << VELNOR_FUNC_INFO << "invalid indices" << from << to;
			return;
		}
		TabBar_->moveTab (from, to);
	}

	QWidget* SeparateTabWidget::GetPreviousWidget () const
	{
		return PreviousWidget_;
	}

	int SeparateTabWidget::AddTab (QWidget *page, const QString& text)
	{
		return AddTab (page, {}, text);
	}

	int SeparateTabWidget::AddTab (QWidget *page, const QIcon& icon, const QString& text)
	{
		if (!page)
		{
			qWarning () << VELNOR_FUNC_INFO << "There is no widget to add to SeaprateTabWidget" << page;
			return -1;
		}
		if (Pages_.contains (page))
			return -1;

		return InsertTab (WidgetCount (), page, icon, text);
	}

	int SeparateTabWidget::InsertTab (int index, QWidget *page, const QString& text)
	{
		return InsertTab (index, page, {}, text);
	}

	// The index is clamped: with three pages, -5 becomes 0 and 9 becomes 3. The page must be
	// neither null nor already held; AddTab checks both before it calls.
	int SeparateTabWidget::InsertTab (int index, QWidget *page, const QIcon& icon, const QString& text)
	{
		const auto count = WidgetCount ();
		const auto pos = std::max (0, std::min (index, count));

		Pages_.insert (pos, page);
		Stack_->insertWidget (pos, page);
		FullTabTexts_.insert (pos, text);
		connect (page, &QObject::destroyed, this, &SeparateTabWidget::handlePageDestroyed, Qt::UniqueConnection);

		auto shown = text;
		shown.replace ("&", "&&");
		const auto barIndex = TabBar_->insertTab (pos, icon, shown);
		TabBar_->setTabToolTip (barIndex, text);

		// The bar can still stand on the new-tab slot. With no pages that slot is 0; the first
		// page pushes it to 1, which is not below the page count of 1, so tab 0 is made current.
		if (TabBar_->currentIndex () >= WidgetCount ())
			setCurrentTab (WidgetCount () - 1);

		return barIndex;
	}

	// Asks the hooks, picks the next tab, then takes the page out. The page is not deleted: it
	// leaves without a parent, and the caller has to see to it. After a cancel the tab is still
	// there, so callers must not assume it went.
	void SeparateTabWidget::RemoveTab (int index)
	{
		if (index < 0 || index >= WidgetCount ())
		{
			qWarning () << VELNOR_FUNC_INFO << "invalid index" << index;
			return;
		}

		const auto proxy = MakeProxy ();
		emit hookTabIsRemoving (proxy, index, GetWindowIndex ());
		if (IsCancelled (proxy))
			return;

		const auto page = Widget (index);
		// Cleared before the next tab is chosen, so that setCurrentIndex does not record the
		// leaving page as the previous one.
		if (page == PreviousWidget_)
			PreviousWidget_ = nullptr;
		else if (page == CurrentWidget_)
			CurrentWidget_ = nullptr;

		if (const auto itw = qobject_cast<ITabWidget*> (page))
			if (const auto bar = itw->GetToolBar ())
			{
				HideTabToolBar (bar);
				if (ShownToolBar_ == bar)
					ShownToolBar_ = nullptr;
			}

		// No current page is left, as when the current one is going. It is still in the lists, so
		// next is counted before the removal. With SelectRightTab, index 1 of 4 gives 2, which
		// becomes 1 once the page is out; index 3 of 4 gives 2; index 0 of 1 gives -1, and nothing
		// is selected here.
		if (!CurrentWidget_)
		{
			int next = -1;
			const auto count = WidgetCount ();
			switch (TabBar_->selectionBehaviorOnRemove ())
			{
			case QTabBar::SelectLeftTab:
				next = index ? index - 1 : (count > 1 ? 1 : -1);
				break;
			case QTabBar::SelectRightTab:
				next = index == count - 1 ? count - 2 : index + 1;
				break;
			case QTabBar::SelectPreviousTab:
				// Gives -1 if there is no previous page, and the bar then picks a tab itself in
				// removeTab.
				next = IndexOf (PreviousWidget_);
				break;
			}
			if (next >= 0)
				setCurrentTab (next);
		}

		disconnect (page, &QObject::destroyed, this, &SeparateTabWidget::handlePageDestroyed);
		Pages_.removeAt (index);
		Stack_->removeWidget (page);
		TabBar_->removeTab (index);
		FullTabTexts_.removeAt (index);
		page->setParent (nullptr);
	}

	// Picks no next tab itself: the bar chooses one in removeTab and reports it to
	// setCurrentIndex, which by then works on shortened lists. The pageDestroyed signal carries
	// the index the tab had, though here the page lives on.
	void SeparateTabWidget::TakeTab (int index)
	{
		const auto page = Widget (index);
		if (!page)
			return;

		if (const auto itw = qobject_cast<ITabWidget*> (page))
			if (const auto bar = itw->GetToolBar ())
			{
				HideTabToolBar (bar);
				if (ShownToolBar_ == bar)
					ShownToolBar_ = nullptr;
			}

		if (page == CurrentWidget_)
			CurrentWidget_ = nullptr;
		if (page == PreviousWidget_)
			PreviousWidget_ = nullptr;

		disconnect (page, &QObject::destroyed, this, &SeparateTabWidget::handlePageDestroyed);
		Pages_.removeAt (index);
		FullTabTexts_.removeAt (index);
		Stack_->removeWidget (page);
		TabBar_->removeTab (index);
		page->setParent (nullptr);
		emit pageDestroyed (index);
	}

	// Runs from inside the page's destruction, when its derived part is gone, so the pointer
	// serves only to find the index. The page can't be asked for its tool bar either;
	// ShownToolBar_ turns null by itself if that bar is destroyed.
	void SeparateTabWidget::handlePageDestroyed (QObject *obj)
	{
		const auto page = static_cast<QWidget*> (obj);
		const auto index = Pages_.indexOf (page);
		if (index < 0)
			return;

		if (page == CurrentWidget_)
			CurrentWidget_ = nullptr;
		if (page == PreviousWidget_)
			PreviousWidget_ = nullptr;

		Pages_.removeAt (index);
		FullTabTexts_.removeAt (index);
		if (Stack_)
			Stack_->removeWidget (page);
		if (TabBar_)
			TabBar_->removeTab (index);
		emit pageDestroyed (index);
	}

	void SeparateTabWidget::SetTabIcon (int index, const QIcon& icon)
	{
		if (index < 0 || index >= WidgetCount ())
		{
			qWarning () << VELNOR_FUNC_INFO << "invalid index" << index;
			return;
		}
		TabBar_->setTabIcon (index, icon);
	}

	void SeparateTabWidget::SetTabToolTip (int index, const QString& tip)
	{
		if (index < 0 || index >= WidgetCount ())
		{
			qWarning () << VELNOR_FUNC_INFO << "invalid index" << index;
			return;
		}
		TabBar_->setTabToolTip (index, tip);
	}

	QString SeparateTabWidget::TabToolTip (int index) const
	{
		return TabBar_->tabToolTip (index);
	}

	void SeparateTabWidget::SetTabsClosable (bool closable)
	{
		TabBar_->setTabsClosable (closable);
		// The flag above covers the whole bar, so the slot after the last page, which belongs to
		// the new-tab button, is set back to not closable.
		TabBar_->SetTabClosable (WidgetCount (), false);
	}

	QToolBar* SeparateTabWidget::CornerBar (QTabBar::ButtonPosition side) const
	{
		return side == QTabBar::LeftSide ? LeftCornerBar_ : RightCornerBar_;
	}

	void SeparateTabWidget::AddCornerWidget (QTabBar::ButtonPosition side, QWidget *widget)
	{
		CornerBar (side)->addWidget (widget);
	}

	void SeparateTabWidget::AddCornerAction (QTabBar::ButtonPosition side, QAction *action)
	{
		CornerBar (side)->addAction (action);
	}

	void SeparateTabWidget::RemoveCornerAction (QTabBar::ButtonPosition side, QAction *action)
	{
		CornerBar (side)->removeAction (action);
	}

	// A position outside the existing actions appends: with two actions, 0 and 1 insert before one
	// of them, while 2 and -1 go to the end.
	void SeparateTabWidget::InsertCornerAction (QTabBar::ButtonPosition side, QAction *action, int position)
	{
		const auto bar = CornerBar (side);
		const auto actions = bar->actions ();
		if (position < 0 || position >= actions.size ())
			bar->addAction (action);
		else
			bar->insertAction (actions.at (position), action);
	}

	QWidget* SeparateTabWidget::CurrentWidget () const
	{
		return Stack_->currentWidget ();
	}

	int SeparateTabWidget::GetContextMenuTabIndex () const
	{
		return ContextMenuTabIndex_;
	}

	SeparateTabBar* SeparateTabWidget::GetTabBar () const
	{
		return TabBar_;
	}

	int SeparateTabWidget::TabAt (const QPoint& pos) const
	{
		return TabBar_->tabAt (pos);
	}

	void SeparateTabWidget::AddTabBarAction (QAction *action)
	{
		InsertTabBarAction (TabBarActions_.size (), action);
	}

	// The index is clamped as in InsertTab. The destroyed connection drops the entry when the
	// action goes, and UniqueConnection keeps it single if the same action is added again.
	void SeparateTabWidget::InsertTabBarAction (int index, QAction *action)
	{
		connect (action, &QObject::destroyed, this, &SeparateTabWidget::handleActionDestroyed, Qt::UniqueConnection);
		TabBarActions_.insert (std::max (0, std::min (index, static_cast<int> (TabBarActions_.size ()))), action);
	}

	void SeparateTabWidget::InsertTabBarAction (QAction *before, QAction *action)
	{
		auto pos = TabBarActions_.indexOf (before);
		if (pos < 0)
			pos = TabBarActions_.size ();
		InsertTabBarAction (pos, action);
	}

	void SeparateTabWidget::SetNewTabMenu (QMenu *menu)
	{
		NewTabMenu_ = menu;
		NewTabButton_->setMenu (menu);
		NewTabButton_->setPopupMode (QToolButton::MenuButtonPopup);
	}

	QMenu* SeparateTabWidget::GetNewTabMenu () const
	{
		return NewTabMenu_;
	}

	QToolButton* SeparateTabWidget::GetNewTabButton () const
	{
		return NewTabButton_;
	}

	QAction* SeparateTabWidget::GetNewTabAction () const
	{
		return NewTabAction_;
	}

	// addWidget reparents the bar to this widget, so its owner has to be recorded first. Recording
	// again on a second call would store this widget as the owner, and HideTabToolBar would never
	// give the bar back.
	void SeparateTabWidget::ShowTabToolBar (QWidget *toolBar)
	{
		toolBar->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Minimum);
		// A bar already in the row keeps the owner recorded when it came.
		if (toolBar->parentWidget () != this)
			ToolBarParents_ [toolBar] = toolBar->parentWidget ();
		ToolBarRowLayout_->addWidget (toolBar);
	}

	// Hands the bar back to the owner recorded by ShowTabToolBar, or leaves it without a parent if
	// that owner has been destroyed, since the QPointer is then null.
	void SeparateTabWidget::HideTabToolBar (QWidget *toolBar)
	{
		ToolBarRowLayout_->removeWidget (toolBar);
		// A bar we never moved keeps its parent.
		if (ToolBarParents_.contains (toolBar))
			toolBar->setParent (ToolBarParents_.take (toolBar).data ());
		toolBar->hide ();
	}

	QWidget* SeparateTabWidget::GetShownToolBar () const
	{
		return ShownToolBar_;
	}

	void SeparateTabWidget::mousePressEvent (QMouseEvent *event)
	{
		if (TabManager_ && event->button () == Qt::XButton1)
			TabManager_->rotateLeft ();
		else if (TabManager_ && event->button () == Qt::XButton2)
			TabManager_->rotateRight ();
		else
		{
			QWidget::mousePressEvent (event);
			return;
		}
		event->accept ();
	}

	void SeparateTabWidget::setCurrentTab (int tabIndex)
	{
		TabBar_->setCurrentIndex (tabIndex);
	}

	// Null is ignored. A widget that is not a page gives -1, which QTabBar ignores as well.
	void SeparateTabWidget::setCurrentWidget (QWidget *widget)
	{
		if (widget)
			setCurrentTab (IndexOf (widget));
	}

	// Run again for the page that is already current, as after an index shift, it sets up the tool
	// bar and the stack again but emits nothing, because pages are compared and not indices.
	void SeparateTabWidget::setCurrentIndex (int index)
	{
		if (MovingBar_)
			return;

		// The new-tab slot is no page: with three pages its index 3 becomes 2. With none, 0
		// becomes -1 and the current page becomes null.
		if (index >= WidgetCount ())
			index = WidgetCount () - 1;

		Stack_->setCurrentIndex (-1);
		if (ShownToolBar_)
		{
			HideTabToolBar (ShownToolBar_);
			ShownToolBar_ = nullptr;
		}

		// Needed when the index was clamped or came from a direct call. The guard makes the nested
		// call from the bar's signal return at once.
		if (TabBar_->currentIndex () != index)
		{
			const QScopedValueRollback<bool> guard { MovingBar_, true };
			TabBar_->setCurrentIndex (index);
		}

		if (TabManager_ && index >= 0)
			if (const auto bar = TabManager_->GetToolBar (index))
			{
				ShowTabToolBar (bar);
				bar->show ();
				ShownToolBar_ = bar;
			}

		if (index >= 0)
			Stack_->setCurrentWidget (Widget (index));
		CurrentIndex_ = index;

		const auto page = Widget (index);
		if (CurrentWidget_ != page)
		{
			// Both are set before the signal, so a listener calling GetPreviousWidget gets the
			// page just left, or null if that page was removed.
			PreviousWidget_ = CurrentWidget_;
			CurrentWidget_ = page;
			emit currentChanged (index);
		}
	}

	// Repeats the bar's move in the lists and the stack, then makes the moved page current. Moving
	// 0 to 2 in A B C D gives B C A D in all of them.
	void SeparateTabWidget::handleTabMoved (int from, int to)
	{
		const auto count = TabBar_->count ();
		// The new-tab slot was moved away from the end, so it is put back. That move is reported
		// here as well, with to at count - 1, and the next test ends it before the lists are
		// touched.
		if (from == count - 1)
		{
			TabBar_->moveTab (to, count - 1);
			return;
		}
		if (to == count - 1)
			return;

		FullTabTexts_.move (from, to);
		Pages_.move (from, to);
		const auto page = Pages_.at (to);
		Stack_->removeWidget (page);
		Stack_->insertWidget (to, page);
		TabBar_->SetMoveInProgress (true);
		setCurrentIndex (to);
		emit tabWasMoved (from, to);
	}

	void SeparateTabWidget::releaseMouseAfterMove (int index)
	{
		emit hookTabFinishedMoving (MakeProxy (), index, GetWindowIndex ());
	}

	void SeparateTabWidget::handleTabBarPosition ()
	{
		// The row is taken out before it is added again at its new place. On the constructor's
		// call it is not in the layout yet, and removeItem does nothing.
		VerticalLayout_->removeItem (TabRowLayout_);
		if (XmlSettingsManager::Instance ().property ("TabBarPosition").toString () == "Bottom")
		{
			VerticalLayout_->addLayout (TabRowLayout_);
			TabBar_->setShape (QTabBar::RoundedSouth);
		}
		else
		{
			VerticalLayout_->insertLayout (0, TabRowLayout_);
			TabBar_->setShape (QTabBar::RoundedNorth);
		}
	}

	// An unknown value matches no branch and leaves the bar's present behaviour, which RemoveTab
	// reads to pick the next tab.
	void SeparateTabWidget::handleSelectionBehavior ()
	{
		const auto& value = XmlSettingsManager::Instance ().property ("SelectionBehavior").toString ();
		if (value == "PreviousActive")
			TabBar_->setSelectionBehaviorOnRemove (QTabBar::SelectPreviousTab);
		else if (value == "NextIndex")
			TabBar_->setSelectionBehaviorOnRemove (QTabBar::SelectRightTab);
		else if (value == "PreviousIndex")
			TabBar_->setSelectionBehaviorOnRemove (QTabBar::SelectLeftTab);
	}

	void SeparateTabWidget::handleNewTabShortcutActivated ()
	{
		handleAddDefaultTab ();
	}

	void SeparateTabWidget::setPreviousTab ()
	{
		setCurrentWidget (PreviousWidget_);
	}

	// The QPointer may already read null when the signal comes, so empty entries go along with
	// matching ones. The loop runs on to the end because an action can be listed more than once.
	void SeparateTabWidget::handleActionDestroyed ()
	{
		const auto gone = sender ();
		for (auto it = TabBarActions_.begin (); it != TabBarActions_.end (); )
			if (!*it || static_cast<QObject*> (it->data ()) == gone)
				it = TabBarActions_.erase (it);
			else
				++it;
	}

	void SeparateTabWidget::handleAddDefaultTab ()
	{
		AddDefaultTab (this);
	}

	void SeparateTabWidget::handleCloneTab ()
	{
		CloneTab (this, ContextMenuTabIndex_);
	}

	void SeparateTabWidget::handleContextMenuRequested (const QPoint& pos)
	{
		// Requests at exactly (0, 0) are ignored.
		if (pos.isNull ())
			return;

		// Below 0 is empty bar space, and from the page count up is the new-tab slot. With three
		// pages, 3 gives the new-tab actions and 2 the last page's own menu.
		const auto index = TabAt (pos);
		QPointer<QMenu> menu;
		if (index < 0)
			menu = MakeTabBarActionsMenu (this, TabBar_);
		else if (index >= WidgetCount ())
			menu = MakeNewTabActionsMenu (this, TabBar_);
		else
		{
			// Stored before the menu opens, because handleCloneTab reads it to know which tab was
			// meant.
			ContextMenuTabIndex_ = index;
			menu = GetTabMenu (index);
		}

		// The window may go while the menu runs, and the bar's menus with it.
		menu->exec (TabBar_->mapToGlobal (pos));
		delete menu.data ();
	}
}
