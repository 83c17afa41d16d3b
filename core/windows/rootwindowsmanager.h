#pragma once

#include "windows/tabcontextmenu.h"

#include <functional>
#include <memory>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QStringList>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/core/irootwindowsmanager.h>

class QMainWindow;

class QSettings;

namespace Velnor
{
	class DockManager;
	class NewTabMenuManager;
	class MainWindow;
	class MWProxy;
	class ScreenInfo;
	class TrayPlatform;
	class TabManager;

	/** The main windows of the program and the tabs' way into them.
	 */
	class RootWindowsManager : public QObject
							 , public IRootWindowsManager
							 , public TabMenuWindows
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IRootWindowsManager)

		struct WindowRecord
		{
			MainWindow *Window_;
			std::shared_ptr<MWProxy> Proxy_;
			TabManager *TabManager_;
		};
		QList<WindowRecord> Windows_;
		DockManager *Docks_ = nullptr;
		NewTabMenuManager *NewTabMenu_ = nullptr;
		TabContextMenu *TabMenu_ = nullptr;
		bool Released_ = false;

		std::shared_ptr<ScreenInfo> Screens_;
		std::shared_ptr<TrayPlatform> Tray_;
		QStringList Arguments_;
	public:
		explicit RootWindowsManager (QObject *parent = nullptr);
		~RootWindowsManager () override;

		/** Replaces the screens the windows are placed on. */
		void SetScreenInfo (const std::shared_ptr<ScreenInfo>& screens);
		ScreenInfo& GetScreenInfo () const;
		/** Replaces the desktop's system tray the windows use. */
		void SetTrayPlatform (const std::shared_ptr<TrayPlatform>& tray);
		TrayPlatform& GetTrayPlatform () const;
		/** Whether a window other than the given one is shown. */
		bool IsOtherWindowShown (const QWidget *window) const;

		/** The docks that follow the tabs of the windows made from now on. */
		void SetDockManager (DockManager *docks);

		/** The New-tab menu that the tabs of the windows made from now on keep up to date. */
		void SetNewTabMenuManager (NewTabMenuManager *menu);

		/** Replaces the program's raw arguments ("--desktop"). */
		void SetArguments (const QStringList& arguments);

		/** Whether the raw arguments ask for one window per screen. */
		bool IsDesktopMode () const;

		/** Makes the start-up window or windows. */
		void Initialize ();

		/** Lets every main window handle the quit; tab requests are ignored afterwards. */
		/** Writes every window's state into the core's store object at quit. */
		void Release (QSettings& store);

		/** Deletes the main windows; the application calls it as it goes away. */
		void DestroyWindows ();

		/** Drops the plug-in's pages from every window and destroys them, with their tool bars. */
		void DestroyPluginTabs (const QObject *plugin);

		/** Hands the plug-in's pages back to it without a parent, with their tool bars. */
		void DetachPluginTabs (const QObject *plugin);
	private:
		QList<QWidget*> TakePluginTabs (const QObject *plugin);
	public:

		QWidget* OpenNewWindow ();

		void PerformWithTab (const std::function<void (TabManager*, int)>& f, QWidget *tab);

		TabManager* GetTabManager (int window) const;
		TabManager* GetTabManager (QMainWindow *window) const;

		bool WindowCloseRequested (MainWindow *window);

		QObject* GetQObject () override;
		int GetWindowsCount () const override;

		QWidget* GetWindow (int index) const override;
		int GetWindowIndex (const QWidget *window) const override;
		TabLocation Locate (const QWidget *page) const override;
		void MoveTabToNewWindow (int tab, int fromWindow) override;
		void MoveTabToExistingWindow (int tab, int fromWindow, int toWindow) override;

		/** Builds the context menus of the windows' tabs. */
		TabContextMenu* GetTabContextMenu ();
		int GetPreferredWindowIndex () const override;
		int GetPreferredWindowIndex (const QByteArray& tabClass) const override;
		int GetWindowForTab (ITabWidget *tab) const override;
		/** The first open tab of the owner's class, in window and tab order; null when none is open. */
		QWidget* FindTab (const QObject *owner, const QByteArray& tabClass) const;
		IMWProxy* GetMWProxy (int window) const override;
		QMainWindow* GetMainWindow (int window) const override;
		int GetWindowIndex (QMainWindow *window) const override;
		ICoreTabWidget* GetTabWidget (int window) const override;
		using IRootWindowsManager::GetWindowIndex;

		MWProxy* GetMWProxyObject (int window) const;
	private:
		MainWindow* MakeWindow (int screen, bool primary);
		void MoveTab (int tab, int fromWindow, int toWindow);
		int GetPreferredWindowIndex (ITabWidget *tab) const;
		int FindWindow (QWidget *page) const;
	public slots:
		void add (const QString& name, QWidget *tab);
		void remove (QWidget *tab);
		void changeTabName (QWidget *tab, const QString& name);
		void changeTabIcon (QWidget *tab, const QIcon& icon);
		void bringToFront (QWidget *tab);

		void moveTabToNewWindow ();
		void moveTabToExistingWindow ();
	signals:
		void windowAdded (int window) override;
		void windowRemoved (int window) override;
		void currentWindowChanged (int from, int to) override;
		void tabAdded (int window, int tab) override;
		void tabIsRemoving (int window, int tab) override;
		void tabIsMoving (int fromWindow, int toWindow, int tab) override;
		void tabMoved (int fromWindow, int toWindow, int tab) override;

		void hookTabAdding (Velnor::IHookProxy_ptr proxy, QWidget *tabWidget);
		void hookGetPreferredWindowIndex (Velnor::IHookProxy_ptr proxy, const QWidget *widget) const;
		void hookGetPreferredWindowIndex (Velnor::IHookProxy_ptr proxy, QByteArray tabClass) const;
		void hookGetPreferredWindowIndex (Velnor::IHookProxy_ptr proxy) const;
	};
}
