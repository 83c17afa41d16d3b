/*
 * Runs one top-level window, from building its widgets to saving its state at exit. The
 * constructor makes the actions, the tab widget and the edge toolbars; Init registers the window
 * for hooks, builds the menu and reads the settings; doDelayedInit, 700 ms later, adds what
 * plugins export and creates the tray icon. Init must come before GetMainMenu, HideMainMenu and
 * showFirstTime, which use what it sets up. IsShown_ carries the shown state between tray clicks,
 * showMain and closeEvent. On closing, the root window manager, the tray and the other windows
 * decide between hiding and quitting.
 */
#include "windows/mainwindow.h"
#include <utility>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <util/util/settingsstorefile.h>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtDebug>
#include <util/util/signature.h>
#include <util/xpc/defaulthookproxy.h>
#include <util/xpc/util.h>
#include <util/shortcuts/shortcutmanager.h>
#include <interfaces/iactionsexporter.h>
#include <interfaces/core/ientitymanager.h>
#include <interfaces/ihavetabs.h>
#include "core.h"
#include "entities/commonjobadder.h"
#include "plugins/coreinstanceobject.h"
#include "plugins/coreplugin2manager.h"
#include "entities/entitymanager.h"
#include "pluginmanager/pluginmanager.h"
#include "windows/newtabmenumanager.h"
#include "shell/application.h"
#include "shell/xmlsettingsmanager.h"
#include "themes/childactioneventfilter.h"
#include "themes/iconthemeengine.h"
#include "windows/aboutdialog.h"
#include "windows/mainwindowmenumanager.h"
#include "windows/maintray.h"
#include "windows/rootwindowsmanager.h"
#include "windows/screeninfo.h"
#include "windows/startupwizard.h"
#include "windows/tabwidgetmenus.h"
#include "windows/tabmanager.h"
#include "windows/tabwidget.h"

namespace Velnor
{
	namespace
	{
		// Each hook emission gets a proxy of its own, so cancelling one hook does not carry over
		// to the next.
		std::shared_ptr<Util::DefaultHookProxy> MakeProxy ()
		{
			return std::make_shared<Util::DefaultHookProxy> ();
		}

		// The parent owns the action. A null icon leaves the "ActionIcon" property unset, and an
		// empty key leaves the action without a shortcut.
		QAction* MakeAction (QObject *parent, const char *text, const char *icon, const QString& key = {})
		{
			const auto action = new QAction { QCoreApplication::translate ("Velnor", text), parent };
			if (icon)
				action->setProperty ("ActionIcon", icon);
			if (!key.isEmpty ())
				action->setShortcut (key);
			return action;
		}

		QList<QObject*> GetAllPlugins ()
		{
			const auto pm = Core::Instance ().GetPluginManager ();
			return pm ? pm->GetAllPlugins () : QList<QObject*> {};
		}

		// Lists just the plugins that pass the cast to IActionsExporter, which is why
		// FillMenusAndQuickLaunch can use the result of the same cast without a null check.
		// Without a plugin manager the list is empty.
		QList<QObject*> GetActionsExporters ()
		{
			QList<QObject*> result;
			if (const auto pm = Core::Instance ().GetPluginManager ())
				for (const auto plugin : pm->GetAllPlugins ())
					if (qobject_cast<IActionsExporter*> (plugin))
						result << plugin;
			return result;
		}
	}

	Qt::ToolButtonStyle GetToolButtonStyle ()
	{
		const auto& style = XmlSettingsManager::Instance ().property ("ToolButtonStyle").toString ();
		if (style == "iconOnly")
			return Qt::ToolButtonIconOnly;
		if (style == "textOnly")
			return Qt::ToolButtonTextOnly;
		if (style == "textBesideIcon")
			return Qt::ToolButtonTextBesideIcon;
		// An unset or unknown value also ends up here, so the setting cannot leave the buttons
		// without a style.
		return Qt::ToolButtonTextUnderIcon;
	}

	MainWindow::MainWindow (RootWindowsManager *rootWM, int screen, bool primary)
	: RootWM_ { rootWM }
	, Screen_ { screen }
	, IsPrimary_ { primary }
	, ActionAddTask_ { MakeAction (this, "Add task", "list-add") }
	, ActionSettings_ { MakeAction (this, "Settings", "preferences-system", "Ctrl+P") }
	, ActionQuit_ { MakeAction (this, "Quit", "application-exit", "F10") }
	, ActionFullscreenMode_ { MakeAction (this, "Fullscreen mode", "view-fullscreen") }
	, ActionAboutVelnor_ { MakeAction (this, "About Velnor...", "help-about") }
	, ActionShowStatusBar_ { MakeAction (this, "Show status bar", nullptr) }
	, ActionCloseTab_ { MakeAction (this, "Close tab", "tab-close") }
	, ActionRestart_ { MakeAction (this, "Restart Velnor...", nullptr) }
	, ActionNewWindow_ { MakeAction (this, "New window", nullptr) }
	, LeftDockToolbar_ { new QToolBar }
	, RightDockToolbar_ { new QToolBar }
	, TopDockToolbar_ { new QToolBar }
	, BottomDockToolbar_ { new QToolBar }
	{
		installEventFilter (new ChildActionEventFilter { *Core::Instance ().GetIconThemeEngine (), this });

		if (objectName ().isEmpty ())
			setObjectName ("Velnor");
		setWindowTitle ("Velnor");
		resize (1280, 798);
		setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);
		setWindowIcon (QIcon { ":/resources/images/velnor.svg" });

		ActionFullscreenMode_->setCheckable (true);
		ActionFullscreenMode_->setToolTip (ActionFullscreenMode_->text ());
		ActionShowStatusBar_->setCheckable (true);
		ActionShowStatusBar_->setChecked (true);
		// On macOS Qt moves actions with these roles into the application menu; elsewhere the
		// roles change nothing.
		ActionSettings_->setMenuRole (QAction::PreferencesRole);
		ActionQuit_->setMenuRole (QAction::QuitRole);
		ActionAboutVelnor_->setMenuRole (QAction::AboutRole);

		const auto central = new QWidget;
		central->setObjectName ("centralwidget");
		const auto centralLayout = new QHBoxLayout { central };
		centralLayout->setSpacing (1);
		centralLayout->setContentsMargins (0, 0, 0, 0);
		MainSplitter_ = new QSplitter { Qt::Horizontal };
		MainSplitter_->setHandleWidth (1);
		centralLayout->addWidget (MainSplitter_);
		MainTabWidget_ = new SeparateTabWidget;
		MainTabWidget_->setObjectName ("MainTabWidget_");
		MainSplitter_->addWidget (MainTabWidget_);
		setCentralWidget (central);
		statusBar ()->setObjectName ("statusbar");

		MainTabWidget_->SetMainWindow (this, rootWM);

		if (primary)
		{
			// The platform is passed as a function, so it can be asked for when it is needed
			// instead of being fixed now. The signals are connected here, before doDelayedInit
			// calls Create, so the hooks already hear what the tray emits while it is being built.
			Tray_ = new MainWindowTray { this, [rootWM] () -> TrayPlatform& { return rootWM->GetTrayPlatform (); } };
			connect (Tray_, &MainWindowTray::toggleWindowRequested, this, &MainWindow::showHideMain);
			connect (Tray_, &MainWindowTray::iconCreated, this, &MainWindow::hookTrayIconCreated);
			connect (Tray_, &MainWindowTray::visibilityChanging, this, &MainWindow::hookTrayIconVisibilityChanged);
		}

		addToolBar (Qt::LeftToolBarArea, LeftDockToolbar_);
		addToolBar (Qt::RightToolBarArea, RightDockToolbar_);
		addToolBar (Qt::TopToolBarArea, TopDockToolbar_);
		addToolBar (Qt::BottomToolBarArea, BottomDockToolbar_);

		// These handlers take no argument, so Qt drops the checked flag of triggered. The
		// fullscreen handler needs that flag, has another signature and is therefore connected
		// separately below.
		const std::pair<QAction*, void (MainWindow::*) ()> handlers [] =
		{
			{ ActionAddTask_, &MainWindow::on_ActionAddTask__triggered },
			{ ActionSettings_, &MainWindow::on_ActionSettings__triggered },
			{ ActionQuit_, &MainWindow::on_ActionQuit__triggered },
			{ ActionAboutVelnor_, &MainWindow::on_ActionAboutVelnor__triggered },
			{ ActionShowStatusBar_, &MainWindow::on_ActionShowStatusBar__triggered },
			{ ActionCloseTab_, &MainWindow::on_ActionCloseTab__triggered },
			{ ActionRestart_, &MainWindow::on_ActionRestart__triggered },
			{ ActionNewWindow_, &MainWindow::on_ActionNewWindow__triggered },
		};
		for (const auto& pair : handlers)
			connect (pair.first, &QAction::triggered, this, pair.second);
		connect (ActionFullscreenMode_,
				&QAction::triggered,
				this,
				&MainWindow::on_ActionFullscreenMode__triggered);

		// In desktop mode the primary window covers the work area of its screen without a frame.
		// Each connection captures the index of its screen, and handleWorkAreaResized drops the
		// indices that are not Screen_.
		if (primary && RootWM_->IsDesktopMode ())
		{
			move (RootWM_->GetScreenInfo ().GetScreenGeometry (screen).topLeft ());
			setWindowFlags (Qt::FramelessWindowHint);
			const auto& screens = QGuiApplication::screens ();
			for (int i = 0; i < screens.size (); ++i)
				connect (screens.at (i),
						&QScreen::availableGeometryChanged,
						this,
						[this, i] { handleWorkAreaResized (i); });
			// The signal comes only on a change, so the first geometry has to be applied by hand.
			handleWorkAreaResized (screen);
		}
	}

	void MainWindow::handleWorkAreaResized (int screen)
	{
		if (screen != Screen_)
			return;
		const auto& geom = RootWM_->GetScreenInfo ().GetAvailableGeometry (screen);
		setGeometry (geom);
		// The fixed size keeps the user from resizing the window. It must be set anew each time:
		// going from 1040 to 1000 pixels of height, setGeometry is still held at 1040 by the
		// earlier limits, and this call brings the height to 1000.
		setFixedSize (geom.size ());
	}

	void MainWindow::Init ()
	{
		hide ();
		const auto relay = Core::Instance ().GetCoreInstanceObject ()->GetCorePlugin2Manager ();
		// Registration comes before InitializeInterface, because that already emits
		// hookGonnaShowStatusBar by way of ReadSettings.
		relay->RegisterHookable (this);
		relay->RegisterHookable (MainTabWidget_);

		InitializeInterface ();

		ActionFullscreenMode_->setChecked (isFullScreen ());

		QTimer::singleShot (700, this, &MainWindow::doDelayedInit);

		const auto sm = Core::Instance ().GetCoreInstanceObject ()->GetCoreShortcutManager ();

		FullScreenShortcut_ = new QShortcut { QKeySequence { tr ("F11", "FullScreen") }, this };
		// With this context the key works while the focus is in this window or one of its child
		// widgets.
		FullScreenShortcut_->setContext (Qt::WidgetWithChildrenShortcut);
		connect (FullScreenShortcut_,
				&QShortcut::activated,
				this,
				&MainWindow::handleShortcutFullscreenMode);
		sm->RegisterShortcut ("FullScreen", {}, FullScreenShortcut_);

		// Created after InitializeInterface has connected handleCurrentTabChanged, so that slot
		// can run while this pointer is still null and checks for it.
		CloseTabShortcut_ = new QShortcut { QKeySequence { "Ctrl+W" }, this };
		connect (CloseTabShortcut_,
				&QShortcut::activated,
				this,
				&MainWindow::handleCloseCurrentTab);
		sm->RegisterShortcut ("CloseTab", {}, CloseTabShortcut_);

		sm->RegisterAction ("Settings", ActionSettings_);
		sm->RegisterAction ("Quit", ActionQuit_);
	}

	void MainWindow::InitializeInterface ()
	{
		MainTabWidget_->setObjectName ("org_Velnor_MainWindow_CentralTabWidget");
		MainTabWidget_->SetTabsClosable (true);

		MainTabWidget_->AddTabBarAction (ActionCloseTab_);
		connect (MainTabWidget_,
				&SeparateTabWidget::currentChanged,
				this,
				&MainWindow::handleCurrentTabChanged);

		// The slot is registered by its name as a string, so the two must be renamed together. The
		// direct call that follows applies the value the setting already has.
		XmlSettingsManager::Instance ().RegisterObject ("ToolButtonStyle", this, "handleToolButtonStyleChanged");
		handleToolButtonStyleChanged ();

		MainMenuActions menuActions;
		menuActions.NewWindow_ = ActionNewWindow_;
		menuActions.AddTask_ = ActionAddTask_;
		menuActions.Settings_ = ActionSettings_;
		menuActions.AboutVelnor_ = ActionAboutVelnor_;
		menuActions.Restart_ = ActionRestart_;
		menuActions.Quit_ = ActionQuit_;
		menuActions.ShowStatusBar_ = ActionShowStatusBar_;
		menuActions.FullscreenMode_ = ActionFullscreenMode_;
		const auto newTabs = Core::Instance ().GetNewTabMenuManager ();
		MenuManager_ = new MainWindowMenuManager { menuActions,
				newTabs ? newTabs->GetNewTabMenu () : nullptr,
				Core::Instance ().GetIconThemeEngine (),
				this };
		const auto menu = MenuManager_->GetMenu ();
		addAction (menu->menuAction ());
		// A shortcut of an action works only if the action belongs to a widget, so these two are
		// added to the window itself and do not depend on the menu for their keys.
		addActions ({ ActionSettings_, ActionQuit_ });

		MenuButton_ = new QToolButton { this };
		MenuButton_->setIcon (QIcon { ":/resources/images/velnor.svg" });
		MenuButton_->setMenu (menu);
		MenuButton_->setPopupMode (QToolButton::InstantPopup);

		CreateQuickLaunchBar ();

		ReadSettings ();

		MenuButtonAction_ = new QWidgetAction { this };
		MenuButtonAction_->setDefaultWidget (MenuButton_);
		MainTabWidget_->InsertCornerAction (QTabBar::LeftSide, MenuButtonAction_, 0);
	}

	// The bar is kept one pixel lower than the height the status bar asks for while still without
	// it, so that it does not make the status bar taller. A hint of 22 gives 21 by 21 icons and a
	// maximum height of 21.
	void MainWindow::CreateQuickLaunchBar ()
	{
		QuickLaunchBar_ = new QToolBar;
		const auto h = statusBar ()->sizeHint ().height ();
		QuickLaunchBar_->setIconSize ({ h - 1, h - 1 });
		QuickLaunchBar_->setMaximumHeight (h - 1);
		statusBar ()->addPermanentWidget (QuickLaunchBar_);
	}

	void MainWindow::ReadSettings ()
	{
		// A store that cannot be read without blocking is read as empty.
		const auto store = Util::OpenSettingsStore ("Morvane", "Velnor");
		auto& settings = *store;
		// The primary window in desktop mode already has its geometry from handleWorkAreaResized,
		// and stored values must not replace it. The other windows take the stored size and
		// position, or 1150 by 800 at (10, 10) when there are none; the keys hold no window
		// number, so these windows start from the same values.
		if (!(IsPrimary_ && RootWM_->IsDesktopMode ()))
		{
			settings.beginGroup ("geometry");
			resize (settings.value ("size", QSize { 1150, 800 }).toSize ());
			move (settings.value ("pos", QPoint { 10, 10 }).toPoint ());
			// The window is not maximized yet; showFirstTime does that from this flag.
			WasMaximized_ = settings.value ("maximized").toBool ();
			settings.endGroup ();
		}

		settings.beginGroup ("Window");
		ActionShowStatusBar_->setChecked (settings.value ("StatusBarEnabled", true).toBool ());
		settings.endGroup ();
		// setChecked does not emit triggered, so the handler is called directly to apply the
		// stored value and to give hooks their say.
		on_ActionShowStatusBar__triggered ();
	}

	// Group and key names must stay the same as in ReadSettings, or the stored state is lost at
	// the next start.
	void MainWindow::WriteSettings (QSettings& settings)
	{
		settings.beginGroup ("geometry");
		settings.setValue ("size", size ());
		settings.setValue ("pos", pos ());
		settings.setValue ("maximized", isMaximized ());
		settings.endGroup ();

		settings.beginGroup ("Window");
		settings.setValue ("StatusBarEnabled", ActionShowStatusBar_->isChecked ());
		settings.endGroup ();
	}

	SeparateTabWidget* MainWindow::GetTabWidget () const
	{
		return MainTabWidget_;
	}

	QSplitter* MainWindow::GetMainSplitter () const
	{
		return MainSplitter_;
	}

	void MainWindow::SetAdditionalTitle (const QString& text)
	{
		// "Inbox" gives "Inbox - Velnor"; an empty text brings back the bare program name.
		setWindowTitle (text.isEmpty () ? QString { "Velnor" } : text + " - Velnor");
	}

	QMenu* MainWindow::GetMainMenu () const
	{
		return MenuButton_->menu ();
	}

	void MainWindow::HideMainMenu ()
	{
		// Hides just the corner button. The menu itself remains, and its action stays added to the
		// window.
		MenuButtonAction_->setVisible (false);
	}

	QToolBar* MainWindow::GetDockToolbar (Qt::DockWidgetArea area) const
	{
		switch (area)
		{
		case Qt::LeftDockWidgetArea:
			return LeftDockToolbar_;
		case Qt::RightDockWidgetArea:
			return RightDockToolbar_;
		case Qt::TopDockWidgetArea:
			return TopDockToolbar_;
		case Qt::BottomDockWidgetArea:
			return BottomDockToolbar_;
		default:
			// Other values, such as Qt::NoDockWidgetArea, have no toolbar, so callers have to
			// expect null.
			return nullptr;
		}
	}

	MainWindowMenuManager* MainWindow::GetMenuManager () const
	{
		return MenuManager_;
	}

	QSystemTrayIcon* MainWindow::GetTrayIcon () const
	{
		// Only a primary window has a tray object, so other windows return null.
		return Tray_ ? Tray_->GetIcon () : nullptr;
	}

	MainWindowTray* MainWindow::GetTray () const
	{
		return Tray_;
	}

	QToolBar* MainWindow::GetQuickLaunchBar () const
	{
		return QuickLaunchBar_;
	}

	QAction* MainWindow::GetQuitAction () const
	{
		return ActionQuit_;
	}

	QAction* MainWindow::GetFullscreenAction () const
	{
		return ActionFullscreenMode_;
	}

	QAction* MainWindow::GetShowStatusBarAction () const
	{
		return ActionShowStatusBar_;
	}

	bool MainWindow::IsShown () const
	{
		// This is the recorded state and not isVisible (): minimizing the window does not change
		// it.
		return IsShown_;
	}

	void MainWindow::doDelayedInit ()
	{
		// The slot is public and also started by the timer of Init; the flag lets the filling
		// below happen once per window.
		if (DelayedInitDone_)
			return;
		DelayedInitDone_ = true;

		FillMenusAndQuickLaunch ();
		if (Tray_)
			Tray_->Create ({ MenuManager_, ActionAddTask_, ActionQuit_ });
		FillToolMenu ();
		InitializeShortcuts ();
		setAcceptDrops (true);

		// Plug-ins hand out their pages once: the wizard comes with the first window only.
		static bool wizardMade = false;
		if (!std::exchange (wizardMade, true))
			new StartupWizard { GetAllPlugins (),
					[] { if (const auto app = qobject_cast<Application*> (qApp)) app->InitiateRestart (); },
					this };
	}

	// Plugins contribute in two steps, each with its own hook. Cancelling the first one ends the
	// whole method, so the quick launch hook is not even emitted; cancelling the second one keeps
	// the menus already added.
	void MainWindow::FillMenusAndQuickLaunch ()
	{
		const auto proxy = MakeProxy ();
		emit hookGonnaFillMenu (proxy);
		if (proxy->IsCancelled ())
			return;

		const auto& exporters = GetActionsExporters ();
		for (const auto obj : exporters)
		{
			const auto& menus = qobject_cast<IActionsExporter*> (obj)->GetMenuActions ();
			if (!menus.isEmpty ())
				MenuManager_->AddMenus (menus);
		}

		const auto qlProxy = MakeProxy ();
		emit hookGonnaFillQuickLaunch (qlProxy);
		if (qlProxy->IsCancelled ())
			return;

		for (const auto obj : exporters)
		{
			const auto& actions = qobject_cast<IActionsExporter*> (obj)->GetActions (ActionsEmbedPlace::QuickLaunch);
			// Skipped before the separator is added, so a plugin without actions leaves no empty
			// section in the bar.
			if (actions.isEmpty ())
				continue;
			Core::Instance ().GetIconThemeEngine ()->UpdateIconset (actions);
			QuickLaunchBar_->addSeparator ();
			QuickLaunchBar_->addActions (actions);
		}
	}

	void MainWindow::FillToolMenu ()
	{
		MenuManager_->FillToolMenu (Core::Instance ().GetPluginManager ());
		FillNewTabMenus (MainTabWidget_);
	}

	void MainWindow::InitializeShortcuts ()
	{
		const auto sm = Core::Instance ().GetCoreInstanceObject ()->GetCoreShortcutManager ();
		// Without a tab manager for this window none of the shortcuts below are made, including
		// those that go to the tab widget.
		const auto tm = RootWM_->GetTabManager (this);
		if (!tm)
			return;

		// The window owns the shortcut while target receives its signal, so one helper serves both
		// the tab manager and the tab widget.
		const auto make = [this] (const QKeySequence& seq, auto target, auto slot)
		{
			const auto sc = new QShortcut { seq, this };
			connect (sc, &QShortcut::activated, target, slot);
			return sc;
		};

		make (QKeySequence { "Ctrl+[" }, tm, &TabManager::rotateLeft);
		make (QKeySequence { "Ctrl+]" }, tm, &TabManager::rotateRight);
		make (QKeySequence { Qt::CTRL + Qt::Key_Tab }, tm, &TabManager::rotateRight);
		make (QKeySequence { Qt::CTRL + Qt::SHIFT + Qt::Key_Tab }, tm, &TabManager::rotateLeft);
		sm->RegisterShortcut ("SwitchToLeftTab", {}, make (QKeySequence { "Ctrl+PgUp" }, tm, &TabManager::rotateLeft));
		sm->RegisterShortcut ("SwitchToRightTab", {}, make (QKeySequence { "Ctrl+PgDown" }, tm, &TabManager::rotateRight));
		make (QKeySequence { Qt::CTRL + Qt::Key_T }, MainTabWidget_, &SeparateTabWidget::handleNewTabShortcutActivated);
		sm->RegisterShortcut ("SwitchToPrevTab", {},
				make (QKeySequence { Qt::CTRL + Qt::Key_Space }, MainTabWidget_, &SeparateTabWidget::setPreviousTab));

		for (int i = 0; i < 10; ++i)
		{
			const auto sc = make (QKeySequence { QString { "Ctrl+\\, %1" }.arg (i) }, tm, &TabManager::navigateToTabNumber);
			sc->setProperty ("TabNumber", i);
		}
	}

	void MainWindow::keyPressEvent (QKeyEvent *event)
	{
		const auto key = event->key ();
		if (key < Qt::Key_0 || key > Qt::Key_9)
			return;

		// Keys follow their place on the keyboard: 1 gives index 0, 9 gives index 8, and 0 gives
		// index 9, the tenth tab. A digit without a tab does nothing: with four tabs, 5 gives
		// index 4, which fails the test below.
		const auto index = key == Qt::Key_0 ? 9 : key - Qt::Key_1;
		if (index < MainTabWidget_->WidgetCount ())
			MainTabWidget_->setCurrentTab (index);
	}

	void MainWindow::handleCurrentTabChanged (int index)
	{
		// An index of -1 means there is no current tab.
		if (index == -1 || !CloseTabShortcut_)
			return;

		// With another key bound there is no clash with a tab that wants Ctrl+W for itself, so the
		// shortcut stays enabled for all tabs.
		if (CloseTabShortcut_->key () != QKeySequence { "Ctrl+W" })
		{
			CloseTabShortcut_->setEnabled (true);
			return;
		}

		const auto itw = qobject_cast<ITabWidget*> (MainTabWidget_->Widget (index));
		const auto overrides = itw && (itw->GetTabClassInfo ().Features_ & OverridesTabClose);
		// An enabled QShortcut takes the key before the focused widget sees it. Disabling it lets
		// Ctrl+W reach a tab whose features contain OverridesTabClose; a widget that is no
		// ITabWidget keeps the shortcut.
		CloseTabShortcut_->setEnabled (!overrides);
	}

	void MainWindow::handleCloseCurrentTab ()
	{
		if (const auto tm = RootWM_->GetTabManager (this))
			tm->remove (MainTabWidget_->CurrentIndex ());
	}

	void MainWindow::on_ActionCloseTab__triggered ()
	{
		// The action belongs to the tab bar's context menu, so it closes the tab that menu was
		// opened for, which need not be the current one that handleCloseCurrentTab removes.
		if (const auto tm = RootWM_->GetTabManager (this))
			tm->remove (MainTabWidget_->GetContextMenuTabIndex ());
	}

	void MainWindow::showMain ()
	{
		IsShown_ = true;
		if (isMinimized ())
			showNormal ();
		else
			show ();
		activateWindow ();
		raise ();
	}

	void MainWindow::showHideMain ()
	{
		// The recorded state is flipped, not the visible one: a minimized window still counts as
		// shown, so the first call hides it and the second brings it back.
		IsShown_ = !IsShown_;
		if (IsShown_)
			showMain ();
		else
			hide ();
	}

	void MainWindow::showFirstTime ()
	{
		const auto app = qobject_cast<Application*> (QCoreApplication::instance ());
		if (app && app->GetVarMap ().count ("minimized"))
		{
			// Recorded as hidden so that the first showHideMain shows the window; otherwise
			// IsShown_ keeps its initial true.
			IsShown_ = false;
			hide ();
			return;
		}

		if (WasMaximized_)
			showMaximized ();
		else
			showNormal ();
		activateWindow ();
		raise ();
	}

	void MainWindow::SyncFullscreenAction (bool checked)
	{
		if (XmlSettingsManager::Instance ().property ("ToolBarVisibilityManipulation").toBool ())
			ActionFullscreenMode_->setChecked (checked);
	}

	void MainWindow::on_ActionFullscreenMode__triggered (bool full)
	{
		if (full)
		{
			// Remembered before the state changes, because on leaving full screen the window must
			// know whether to go back to maximized or to normal.
			WasMaximized_ = isMaximized ();
			SyncFullscreenAction (true);
			showFullScreen ();
			return;
		}

		SyncFullscreenAction (false);
		if (WasMaximized_)
		{
			showMaximized ();
			// Maximizing is requested a second time after 200 ms. With this window as the context
			// object the call is dropped if the window is destroyed before then.
			QTimer::singleShot (200, this, [this] { showMaximized (); });
		}
		else
			showNormal ();
	}

	void MainWindow::handleShortcutFullscreenMode ()
	{
		// The wanted state is the opposite of the window's real one, whatever the action's check
		// mark says.
		on_ActionFullscreenMode__triggered (!isFullScreen ());
	}

	void MainWindow::on_ActionShowStatusBar__triggered ()
	{
		// Read from the action instead of a signal argument, so ReadSettings can call the slot
		// directly. If a hook cancels, the status bar is left as it is while the action keeps its
		// new check.
		const auto visible = ActionShowStatusBar_->isChecked ();
		const auto proxy = MakeProxy ();
		emit hookGonnaShowStatusBar (proxy, visible);
		if (!proxy->IsCancelled ())
			statusBar ()->setVisible (visible);
	}

	void MainWindow::handleToolButtonStyleChanged ()
	{
		setToolButtonStyle (GetToolButtonStyle ());
	}

	void MainWindow::dragEnterEvent (QDragEnterEvent *event)
	{
		const auto data = event->mimeData ();
		const auto em = Core::Instance ().GetEntityManager ();
		// One drag can offer the same data in several formats, and one that some handler could
		// take is enough. Without acceptance here Qt would not deliver the drop to dropEvent.
		for (const auto& format : data->formats ())
		{
			const auto& entity = Util::MakeEntity (data->data (format), {}, UserAction, format);
			if (em->CouldHandle (entity))
			{
				event->acceptProposedAction ();
				return;
			}
		}
		QMainWindow::dragEnterEvent (event);
	}

	void MainWindow::dropEvent (QDropEvent *event)
	{
		const auto data = event->mimeData ();
		const auto em = Core::Instance ().GetEntityManager ();
		for (const auto& format : data->formats ())
		{
			const auto& entity = Util::MakeEntity (data->data (format), {}, UserAction, format);
			if (em->HandleEntity (entity))
			{
				event->acceptProposedAction ();
				// Stops at the first format that was handled; otherwise data offered both as plain
				// text and as a list of URLs could be handled twice.
				break;
			}
		}
		QMainWindow::dropEvent (event);
	}

	void MainWindow::catchError (QString text)
	{
		auto e = Util::MakeEntity ("Velnor", {}, TaskParameters { HandleOnly | DontAsk }, "x-velnor/notification");
		e.Additional_ ["Text"] = text;
		e.Additional_ ["Priority"] = static_cast<int> (PriorityWarning);
		Core::Instance ().handleGotEntity (e);
	}

	void MainWindow::on_ActionAddTask__triggered ()
	{
		CommonJobAdder adder { this };
		if (adder.exec () != 1)
			return;
		const auto& text = adder.GetString ();
		if (!text.isEmpty ())
			Core::Instance ().TryToAddJob (text);
	}

	void MainWindow::on_ActionNewWindow__triggered ()
	{
		RootWM_->OpenNewWindow ();
	}

	void MainWindow::on_ActionSettings__triggered ()
	{
		Core::Instance ().GetCoreInstanceObject ()->TabOpenRequested ("org.Velnor.SettingsPane");
	}

	void MainWindow::on_ActionAboutVelnor__triggered ()
	{
		const auto dia = new AboutDialog { this };
		// The dialog is not modal and nobody keeps a pointer to it, so it has to delete itself
		// when closed.
		dia->setAttribute (Qt::WA_DeleteOnClose);
		dia->show ();
	}

	void MainWindow::on_ActionRestart__triggered ()
	{
		if (QMessageBox::question (this,
					"Velnor",
					tr ("Do you really want to restart?"),
					QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
			return;

		if (const auto app = qobject_cast<Application*> (QCoreApplication::instance ()))
			app->InitiateRestart ();
		// Calls quit directly instead of ConfirmAndQuit, so the user is not asked a second time.
		// The delay leaves the event loop running for another second after the restart request.
		QTimer::singleShot (1000, qApp, &QApplication::quit);
	}

	void MainWindow::on_ActionQuit__triggered ()
	{
		ConfirmAndQuit ();
	}

	bool MainWindow::ConfirmAndQuit ()
	{
		auto& xsm = XmlSettingsManager::Instance ();
		if (xsm.property ("ConfirmQuit").toBool ())
		{
			QMessageBox box { QMessageBox::Question,
					"Velnor",
					tr ("Do you really want to quit?"),
					QMessageBox::Yes | QMessageBox::No,
					this };
			box.setDefaultButton (QMessageBox::No);
			const auto always = box.addButton (tr ("Always"), QMessageBox::AcceptRole);
			box.exec ();

			// "Always" turns the question off for the future and goes on to quit, as "Yes" does.
			// Anything else, including dismissing the box, counts as a refusal.
			const auto clicked = box.clickedButton ();
			if (clicked == always)
				xsm.setProperty ("ConfirmQuit", false);
			else if (clicked != box.button (QMessageBox::Yes))
				return false;
		}

		// quit () only asks the event loop to end, and control returns here first; the disabled
		// window takes no more input meanwhile.
		setEnabled (false);
		qApp->quit ();
		return true;
	}

	void MainWindow::closeEvent (QCloseEvent *event)
	{
		// Ignored first, because Qt would hide the window by itself on an accepted event. What
		// happens to the window is decided below, and a refused quit leaves it on screen.
		event->ignore ();
		if (RootWM_->WindowCloseRequested (this))
		{
			// Without a tray a hidden first window could not be brought back.
			const auto first = static_cast<MainWindow*> (RootWM_->GetMainWindow (0));
			// Applies when another window was closed while the first one is hidden, has no shown
			// tray icon and no other window is left. The tests run in order, so the question comes
			// last: a confirmed quit makes the condition false, and a refusal brings the first
			// window back.
			if (first && first != this && !first->isVisible () &&
					!first->HasShownTray () && !RootWM_->IsOtherWindowShown (this) &&
					!first->ConfirmAndQuit ())
				first->showMain ();
			return;
		}

		// Without a tray the last shown window quits: nothing could show it again.
		if (XmlSettingsManager::Instance ().property ("ExitOnClose").toBool () ||
				(!HasShownTray () && !RootWM_->IsOtherWindowShown (this)))
		{
			ConfirmAndQuit ();
			return;
		}

		// Hiding must go with clearing IsShown_, or the next tray click would hide the window
		// again instead of showing it.
		hide ();
		IsShown_ = false;
		if (Tray_)
			Tray_->NoteWindowHidden ();
	}

	bool MainWindow::HasShownTray () const
	{
		return Tray_ && Tray_->IsShown ();
	}

	void MainWindow::ShowNotification (const QString& title, const QString& text, Priority priority)
	{
		const auto kind = [priority]
		{
			switch (priority)
			{
			case PriorityWarning:
				return QSystemTrayIcon::Warning;
			case PriorityCritical:
				return QSystemTrayIcon::Critical;
			default:
				return QSystemTrayIcon::Information;
			}
		} ();
		if (Tray_ && Tray_->ShowMessage (title, text, kind))
			return;

		// The comparison relies on the priorities being declared in rising order. Warnings and
		// above stay for 30 seconds, the rest for 10; the title "Disk" and the text "Full" are
		// shown as "Disk: Full".
		const auto timeout = priority >= PriorityWarning ? 30000 : 10000;
		statusBar ()->showMessage (title.isEmpty () ? text : title + ": " + text, timeout);
	}

	void MainWindow::handleQuit (QSettings& store)
	{
		// Written before the window is hidden and the tray goes, while its size and position are
		// still those the user saw.
		WriteSettings (store);
		hide ();
		// Cuts the connections from the tab widget's signals, so tabs going away during shutdown
		// no longer reach handleCurrentTabChanged.
		MainTabWidget_->disconnect ();
		if (Tray_)
			Tray_->Destroy ();
	}

	QMenu* MainWindow::createPopupMenu ()
	{
		const auto menu = QMainWindow::createPopupMenu ();
		if (!menu)
			return menu;
		// Qt lists a toggle entry for each toolbar, and the four dock toolbars have no title, so
		// they would appear as blank lines. actions () returns a list of its own, so removing
		// entries does not disturb the loop.
		for (const auto action : menu->actions ())
			if (action->text ().isEmpty ())
				menu->removeAction (action);
		return menu;
	}
}
