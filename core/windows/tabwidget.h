/*
 * Declares the widget that holds a window's tabs and serves as ICoreTabWidget to code that knows
 * only that interface. The main window and the tab manager are set after construction; until then
 * the window index is -1 and no page tool bars are shown. An index counts pages in tab order,
 * although the bar has one more slot behind them for the new-tab button. A tab leaves by
 * RemoveTab, by TakeTab or when its page is destroyed, and each of these paths must keep the
 * lists, the stack and the bar equal.
 */
#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <interfaces/core/icoretabwidget.h>
#include <interfaces/core/ihookproxy.h>

class QHBoxLayout;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace Velnor
{
	class IRootWindowsManager;
	class MainWindow;
	class SeparateTabBar;
	class TabManager;

	/** The tabs of a main window: a tab bar between corner tool bars, the current tab's tool bar and the pages.
	 */
	class SeparateTabWidget : public QWidget
							, public ICoreTabWidget
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::ICoreTabWidget)

		MainWindow *MainWindow_ = nullptr;
		IRootWindowsManager *RootWM_ = nullptr;
		TabManager *TabManager_ = nullptr;
		// The page tab last right-clicked, or -1 before the first time; handleCloneTab works on
		// it.
		int ContextMenuTabIndex_ = -1;
		QMenu *NewTabMenu_ = nullptr;
		QPointer<QStackedWidget> Stack_;
		QPointer<SeparateTabBar> TabBar_;
		QPointer<QToolButton> NewTabButton_;
		QPointer<QToolBar> LeftCornerBar_;
		QPointer<QToolBar> RightCornerBar_;
		QPointer<QHBoxLayout> TabRowLayout_;
		QPointer<QHBoxLayout> ToolBarRowLayout_;
		QVBoxLayout *VerticalLayout_;
		QAction *NewTabAction_;
		QList<QPointer<QAction>> TabBarActions_;
		// A raw pointer, like PreviousWidget_: whatever takes a page out must null the one that
		// matches, or it would dangle.
		QWidget *CurrentWidget_ = nullptr;
		int CurrentIndex_ = -1;
		QWidget *PreviousWidget_ = nullptr;
		// A QPointer because the bar comes from outside and may be destroyed while it is shown.
		QPointer<QWidget> ShownToolBar_;
		// The texts as given, before & is doubled for the bar.
		QStringList FullTabTexts_;
		// The parents that bars in the row had before, so that HideTabToolBar can give them back.
		// A parent that dies meanwhile reads as null.
		QHash<QWidget*, QPointer<QWidget>> ToolBarParents_;
		// Set while setCurrentIndex moves the bar itself: the bar's report of that move is ours.
		bool MovingBar_ = false;

		// The pages in tab order, compared by address only, to drop a page destroyed under us.
		QList<QWidget*> Pages_;
	public:
		explicit SeparateTabWidget (QWidget *parent = nullptr);
		~SeparateTabWidget () override;

		void SetMainWindow (MainWindow *window, IRootWindowsManager *rootWM);
		void SetTabManager (TabManager *manager);
		TabManager* GetTabManager () const;
		MainWindow* GetMainWindow () const;

		QObject* GetQObject () override;
		int WidgetCount () const override;
		QWidget* Widget (int index) const override;
		int IndexOf (QWidget *page) const override;
		// The caller deletes the menu, after hookTabContextMenuFill has let listeners add to it.
		QMenu* GetTabMenu (int index) override;
		QList<QAction*> GetTabBarActions () const override;
		QString TabText (int index) const override;
		void SetTabText (int index, const QString& text) override;
		QIcon TabIcon (int index) const override;
		QWidget* TabButton (int index, QTabBar::ButtonPosition position) const override;
		QTabBar::ButtonPosition GetCloseButtonPosition () const override;
		void SetTabClosable (int index, bool closable, QWidget *closeButton = nullptr) override;
		int CurrentIndex () const override;
		void MoveTab (int from, int to) override;
		QWidget* GetPreviousWidget () const override;

		int AddTab (QWidget *page, const QString& text);
		int AddTab (QWidget *page, const QIcon& icon, const QString& text);
		int InsertTab (int index, QWidget *page, const QString& text);
		int InsertTab (int index, QWidget *page, const QIcon& icon, const QString& text);
		// A hook listener may cancel this, and then the tab stays. Otherwise the page comes out
		// without a parent and is not deleted.
		void RemoveTab (int index);

		/** Takes the tab out without asking the hooks; the page and its tool bar go back without a parent. */
		void TakeTab (int index);

		void SetTabIcon (int index, const QIcon& icon);
		void SetTabToolTip (int index, const QString& tip);
		QString TabToolTip (int index) const;
		void SetTabsClosable (bool closable);

		void AddCornerWidget (QTabBar::ButtonPosition side, QWidget *widget);
		void AddCornerAction (QTabBar::ButtonPosition side, QAction *action);
		void RemoveCornerAction (QTabBar::ButtonPosition side, QAction *action);
		void InsertCornerAction (QTabBar::ButtonPosition side, QAction *action, int position);

		QWidget* CurrentWidget () const;
		int GetContextMenuTabIndex () const;
		SeparateTabBar* GetTabBar () const;
		int TabAt (const QPoint& pos) const;

		void AddTabBarAction (QAction *action);
		void InsertTabBarAction (int index, QAction *action);
		void InsertTabBarAction (QAction *before, QAction *action);

		void SetNewTabMenu (QMenu *menu);
		QMenu* GetNewTabMenu () const;
		QToolButton* GetNewTabButton () const;
		QAction* GetNewTabAction () const;

		void ShowTabToolBar (QWidget *toolBar);
		void HideTabToolBar (QWidget *toolBar);

		/** The tool bar shown for the current tab, if any. */
		QWidget* GetShownToolBar () const;
	private:
		int GetWindowIndex () const;
		QToolBar* CornerBar (QTabBar::ButtonPosition side) const;
	protected:
		void mousePressEvent (QMouseEvent*) override;
	public slots:
		void setCurrentTab (int tabIndex) override;
		void setCurrentWidget (QWidget *widget) override;
		// Follows the bar's currentChanged signal; setCurrentTab moves the bar and so ends up
		// here.
		void setCurrentIndex (int index);
		void handleTabMoved (int from, int to);
		void releaseMouseAfterMove (int index);
		void handleTabBarPosition ();
		void handleSelectionBehavior ();
		void handleNewTabShortcutActivated ();
		void setPreviousTab ();
		void handleActionDestroyed ();
		void handleAddDefaultTab ();
		void handleCloneTab ();
		void handleContextMenuRequested (const QPoint& pos);
	private slots:
		void handlePageDestroyed (QObject *page);
	signals:
		void tabInserted (int index) override;
		void tabWasRemoved (int index);
		void tabCloseRequested (int index);
		void currentChanged (int index) override;
		void tabWasMoved (int from, int to) override;

		/** A tab went without RemoveTab: its page was destroyed or taken out. */
		void pageDestroyed (int index);

		// Only hookTabSetText and hookTabIsRemoving can be cancelled; the proxies of the other two
		// are not looked at afterwards. The windowId is -1 while no main window is set.
		void hookTabContextMenuFill (Velnor::IHookProxy_ptr proxy, QMenu *menu, int index, int windowId);
		void hookTabFinishedMoving (Velnor::IHookProxy_ptr proxy, int index, int windowId);
		void hookTabSetText (Velnor::IHookProxy_ptr proxy, int index, int windowId);
		void hookTabIsRemoving (Velnor::IHookProxy_ptr proxy, int index, int windowId);
	};
}
