#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <interfaces/core/ihookproxy.h>

class QAction;
class QMenu;
class QWidget;

namespace Velnor
{
	class MainWindowMenuManager;

	/** What the tray menu of a main window is built from. */
	struct TrayMenuParts
	{
		MainWindowMenuManager *MenuManager_ = nullptr;
		QAction *AddTask_ = nullptr;
		QAction *Quit_ = nullptr;
	};

	/** The tray icon of a primary main window: its menu, its visibility setting and its clicks.
	 */
	class MainWindowTray : public QObject
	{
		Q_OBJECT

		QWidget * const Window_;
		QSystemTrayIcon *Icon_ = nullptr;
	public:
		explicit MainWindowTray (QWidget *window);

		/** Builds the menu and the icon; "ShowTrayIcon" decides whether the icon is shown. */
		void Create (const TrayMenuParts& parts);
		/** Hides and destroys the icon. */
		void Destroy ();

		QSystemTrayIcon* GetIcon () const;
	public slots:
		void handleShowTrayIconChanged ();
		void handleActivated (QSystemTrayIcon::ActivationReason reason);
	signals:
		void toggleWindowRequested ();
		void iconCreated (Velnor::IHookProxy_ptr proxy, QSystemTrayIcon *icon);
		void visibilityChanging (Velnor::IHookProxy_ptr proxy, QSystemTrayIcon *icon, bool visible);
	};
}
