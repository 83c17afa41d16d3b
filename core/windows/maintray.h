#pragma once

#include <functional>
#include <memory>
#include <QObject>
#include <QSystemTrayIcon>
#include <interfaces/core/ihookproxy.h>

class QAction;
class QMenu;
class QWidget;

namespace Velnor
{
	class MainWindowMenuManager;

	/** The desktop's system tray: whether there is one, and its messages.
	 */
	class TrayPlatform
	{
	public:
		virtual ~TrayPlatform () = default;

		/** QSystemTrayIcon::isSystemTrayAvailable (). */
		virtual bool IsAvailable () const;
		virtual void ShowMessage (QSystemTrayIcon& icon, const QString& title,
				const QString& text, QSystemTrayIcon::MessageIcon kind);
	};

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
		const std::function<TrayPlatform& ()> Platform_;
		QSystemTrayIcon *Icon_ = nullptr;
		bool HideNoticeShown_ = false;
	public:
		MainWindowTray (QWidget *window, std::function<TrayPlatform& ()> platform);

		/** Builds the menu and the icon; "ShowTrayIcon" decides whether the icon is shown. */
		void Create (const TrayMenuParts& parts);
		/** Hides and destroys the icon. */
		void Destroy ();

		QSystemTrayIcon* GetIcon () const;

		/** Whether the desktop has a tray and the icon is shown in it. */
		bool IsShown () const;
		/** A message of the shown icon; false when it is not shown. */
		bool ShowMessage (const QString& title, const QString& text, QSystemTrayIcon::MessageIcon kind);
		/** Tells, the first time the window is hidden by closing it, that the program goes on in the tray. */
		void NoteWindowHidden ();
	public slots:
		void handleShowTrayIconChanged ();
		void handleActivated (QSystemTrayIcon::ActivationReason reason);
	signals:
		void toggleWindowRequested ();
		void iconCreated (Velnor::IHookProxy_ptr proxy, QSystemTrayIcon *icon);
		void visibilityChanging (Velnor::IHookProxy_ptr proxy, QSystemTrayIcon *icon, bool visible);
	};
}
