/*
 * Runs the system tray icon of one window: its menu, its visibility and the messages shown through
 * it. Create () builds the menu and the icon, and from then on the "ShowTrayIcon" setting drives
 * the visibility until Destroy (). Checks for a tray and messages go through a replaceable
 * TrayPlatform, while clicks are only passed on as toggleWindowRequested ().
 */
#include "windows/maintray.h"
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>
#include <util/xpc/defaulthookproxy.h>
#include <interfaces/iactionsexporter.h>
#include "core.h"
#include "pluginmanager/pluginmanager.h"
#include "shell/xmlsettingsmanager.h"
#include "themes/iconthemeengine.h"
#include "windows/mainwindowmenumanager.h"

namespace Velnor
{
	bool TrayPlatform::IsAvailable () const
	{
		return QSystemTrayIcon::isSystemTrayAvailable ();
	}

	void TrayPlatform::ShowMessage (QSystemTrayIcon& icon, const QString& title,
			const QString& text, QSystemTrayIcon::MessageIcon kind)
	{
		icon.showMessage (title, text, kind);
	}

	// The platform is a function called at each use, so nothing is fetched from it during
	// construction.
	MainWindowTray::MainWindowTray (QWidget *window, std::function<TrayPlatform& ()> platform)
	: QObject { window }
	, Window_ { window }
	, Platform_ { std::move (platform) }
	{
	}

	void MainWindowTray::Create (const TrayMenuParts& parts)
	{
		// Owned by the window, not by the icon: setContextMenu () takes no ownership, and Destroy
		// () deletes the icon alone.
		const auto menu = new QMenu { Window_ };
		menu->addAction (Window_->windowIcon (), QCoreApplication::translate ("Velnor::MainWindow", "Toggle Velnor window"), this, &MainWindowTray::toggleWindowRequested);
		menu->addAction (parts.AddTask_);
		if (const auto view = parts.MenuManager_->GetSubMenu (MainWindowMenuManager::Role::View))
			menu->addMenu (view);
		if (const auto tools = parts.MenuManager_->GetSubMenu (MainWindowMenuManager::Role::Tools))
			menu->addMenu (tools);
		menu->addSeparator ();
		if (const auto pm = Core::Instance ().GetPluginManager ())
			for (const auto exporter : pm->GetAllOfInterface<IActionsExporter*> ())
			{
				const auto& actions = exporter->GetActions (ActionsEmbedPlace::LCTray);
				if (actions.isEmpty ())
					continue;
				// Sets the exporters' icons through the theme engine, which must therefore exist
				// before Create () is called.
				Core::Instance ().GetIconThemeEngine ()->UpdateIconset (actions);
				menu->addActions (actions);
				menu->addSeparator ();
			}
		menu->addAction (parts.Quit_);

		Icon_ = new QSystemTrayIcon { QIcon { "vnicons:/resources/images/velnor.svg" }, Window_ };
		// Needs Icon_ to be set, as the slot returns early without it. It also means
		// visibilityChanging is emitted before iconCreated.
		handleShowTrayIconChanged ();
		Icon_->setContextMenu (menu);
		connect (Icon_,
				&QSystemTrayIcon::activated,
				this,
				&MainWindowTray::handleActivated);

		emit iconCreated (std::make_shared<Util::DefaultHookProxy> (), Icon_);

		// The slot is registered by its name as text, so renaming it requires changing this string
		// too.
		XmlSettingsManager::Instance ().RegisterObject ("ShowTrayIcon", this, "handleShowTrayIconChanged");
	}

	void MainWindowTray::Destroy ()
	{
		if (!Icon_)
			return;
		Icon_->hide ();
		delete Icon_;
		// Reset so that a second Destroy () and later setting changes find no icon and return.
		Icon_ = nullptr;
	}

	QSystemTrayIcon* MainWindowTray::GetIcon () const
	{
		return Icon_;
	}

	bool MainWindowTray::IsShown () const
	{
		// An icon can count as visible although the desktop has no tray, hence the extra platform
		// check.
		return Icon_ && Icon_->isVisible () && Platform_ ().IsAvailable ();
	}

	bool MainWindowTray::ShowMessage (const QString& title, const QString& text, QSystemTrayIcon::MessageIcon kind)
	{
		if (!IsShown ())
			return false;
		Platform_ ().ShowMessage (*Icon_, title, text, kind);
		return true;
	}

	void MainWindowTray::NoteWindowHidden ()
	{
		// The flag is set only when the icon is shown, so hiding the window without a tray does
		// not use up the one notice.
		if (HideNoticeShown_ || !IsShown ())
			return;
		HideNoticeShown_ = true;
		ShowMessage ("Velnor",
				tr ("Velnor keeps running in the system tray. Click its icon to show the window, "
					"or choose Quit in its menu to end it."),
				QSystemTrayIcon::Information);
	}

	void MainWindowTray::handleShowTrayIconChanged ()
	{
		if (!Icon_)
			return;

		const auto visible = XmlSettingsManager::Instance ().property ("ShowTrayIcon").toBool ();
		const auto proxy = std::make_shared<Util::DefaultHookProxy> ();
		emit visibilityChanging (proxy, Icon_, visible);
		// When a hook cancels, the icon keeps the visibility it had.
		if (!proxy->IsCancelled ())
			Icon_->setVisible (visible);
	}

	void MainWindowTray::handleActivated (QSystemTrayIcon::ActivationReason reason)
	{
		switch (reason)
		{
		case QSystemTrayIcon::DoubleClick:
		case QSystemTrayIcon::Trigger:
		case QSystemTrayIcon::MiddleClick:
			emit toggleWindowRequested ();
			break;
		// Other reasons, such as the request for the context menu, do not toggle the window.
		default:
			break;
		}
	}
}
