#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/priority.h>

class QAction;
class QShortcut;
class QSplitter;
class QToolButton;
class QWidgetAction;

class QSettings;

namespace Velnor
{
	class MainWindowMenuManager;
	class MainWindowTray;
	class RootWindowsManager;
	class SeparateTabWidget;

	/** The style of tool buttons the core setting "ToolButtonStyle" asks for. */
	Qt::ToolButtonStyle GetToolButtonStyle ();

	/** One main window of the core: the tabs, the main menu, the tray icon and the global actions.
	 */
	class MainWindow : public QMainWindow
	{
		Q_OBJECT

		RootWindowsManager * const RootWM_;
		const int Screen_;
		const bool IsPrimary_;
		MainWindowTray *Tray_ = nullptr;
		bool IsShown_ = true;
		bool WasMaximized_ = false;
		bool DelayedInitDone_ = false;

		QAction *ActionAddTask_;
		QAction *ActionSettings_;
		QAction *ActionQuit_;
		QAction *ActionFullscreenMode_;
		QAction *ActionAboutVelnor_;
		QAction *ActionShowStatusBar_;
		QAction *ActionCloseTab_;
		QAction *ActionRestart_;
		QAction *ActionNewWindow_;

		QSplitter *MainSplitter_;
		SeparateTabWidget *MainTabWidget_;

		QShortcut *FullScreenShortcut_ = nullptr;
		QShortcut *CloseTabShortcut_ = nullptr;
		QToolBar *QuickLaunchBar_ = nullptr;
		QToolButton *MenuButton_ = nullptr;
		QWidgetAction *MenuButtonAction_ = nullptr;
		MainWindowMenuManager *MenuManager_ = nullptr;

		QToolBar *LeftDockToolbar_;
		QToolBar *RightDockToolbar_;
		QToolBar *TopDockToolbar_;
		QToolBar *BottomDockToolbar_;
	public:
		MainWindow (RootWindowsManager *rootWM, int screen, bool primary);

		void Init ();

		SeparateTabWidget* GetTabWidget () const;
		QSplitter* GetMainSplitter () const;
		void SetAdditionalTitle (const QString& text);
		QMenu* GetMainMenu () const;
		void HideMainMenu ();
		QToolBar* GetDockToolbar (Qt::DockWidgetArea area) const;
		MainWindowMenuManager* GetMenuManager () const;
		QSystemTrayIcon* GetTrayIcon () const;
		MainWindowTray* GetTray () const;
		QToolBar* GetQuickLaunchBar () const;

		QAction* GetQuitAction () const;
		QAction* GetFullscreenAction () const;
		QAction* GetShowStatusBarAction () const;

		bool IsShown () const;

		/** Whether the desktop has a tray and this window's icon is shown there. */
		bool HasShownTray () const;
		/** A message for the user: a tray message, or in the status bar without a tray. */
		void ShowNotification (const QString& title, const QString& text, Priority priority);
	protected:
		void keyPressEvent (QKeyEvent*) override;
		void closeEvent (QCloseEvent*) override;
		void dragEnterEvent (QDragEnterEvent*) override;
		void dropEvent (QDropEvent*) override;
		QMenu* createPopupMenu () override;
	private:
		void InitializeInterface ();
		void CreateQuickLaunchBar ();
		void ReadSettings ();
		void WriteSettings (QSettings& settings);
		void FillMenusAndQuickLaunch ();
		void FillToolMenu ();
		void InitializeShortcuts ();
		void SyncFullscreenAction (bool checked);
		/** Quits as "ConfirmQuit" says; false when the user declined. */
		bool ConfirmAndQuit ();
	public slots:
		void catchError (QString text);
		void showHideMain ();
		void showMain ();
		void showFirstTime ();
	public:
		/** Writes the window's state into the core's store object (committed by the caller)
		 * and hides the window.
		 */
		void handleQuit (QSettings& store);
	public slots:

		void doDelayedInit ();
		void on_ActionQuit__triggered ();
		void on_ActionFullscreenMode__triggered (bool full);
		void handleCloseCurrentTab ();
	private slots:
		void on_ActionAddTask__triggered ();
		void on_ActionNewWindow__triggered ();
		void on_ActionCloseTab__triggered ();
		void on_ActionSettings__triggered ();
		void on_ActionAboutVelnor__triggered ();
		void on_ActionRestart__triggered ();
		void on_ActionShowStatusBar__triggered ();
		void handleShortcutFullscreenMode ();
		void handleToolButtonStyleChanged ();
		void handleCurrentTabChanged (int index);
		void handleWorkAreaResized (int screen);
	signals:
		void hookGonnaFillMenu (Velnor::IHookProxy_ptr proxy);
		void hookGonnaFillQuickLaunch (Velnor::IHookProxy_ptr proxy);
		void hookGonnaShowStatusBar (Velnor::IHookProxy_ptr proxy, bool visible);
		void hookTrayIconCreated (Velnor::IHookProxy_ptr proxy, QSystemTrayIcon *icon);
		void hookTrayIconVisibilityChanged (Velnor::IHookProxy_ptr proxy, QSystemTrayIcon *icon, bool visible);
	};
}
