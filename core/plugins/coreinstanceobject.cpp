/*
 * The core presents itself to the plug-in system as one more plug-in, with a settings page, a
 * settings tab and shortcuts. The constructor binds the page to the core settings. Hooks and
 * directories are then set, Init registers the shortcuts and fills the page, and SecondInit adds
 * the list of tab classes and readies a tab made before it. Release lets the page go, so later
 * code checks SettingsDialog_ first. Managers of the core are asked for through Proxy_ at the
 * moment of use, and a null answer leaves out the part that needs it.
 */
#include "plugins/coreinstanceobject.h"
#include <util/util/signature.h>
#include <QAction>
#include <QCoreApplication>
#include <QLocale>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QtDebug>
#include <interfaces/core/iiconthememanager.h>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/interfaceids.h>
#include <util/shortcuts/shortcutmanager.h>
#include <util/sys/paths.h>
#include <xsd/xmlsettingsdialog.h>
#include "pluginmanager/pluginmanager.h"
#include "plugins/coreplugin2manager.h"
#include "plugins/deferredcoreproxy.h"
#include "plugins/coresettingsmodels.h"
#include "shell/xmlsettingsmanager.h"
#include "shortcuts/shortcutmanager.h"
#include "windows/pluginmanagerdialog.h"
#include "windows/settingstab.h"

// The core is a static library: its resources are brought in by name.
static void InitCoreSettingsResource ()
{
	// The macro declares a function of the global namespace, so this wrapper has to stay outside
	// namespace Velnor.
	Q_INIT_RESOURCE (coresettings);
}

namespace Velnor
{
	namespace
	{
		// The core makes this object while it is being made itself.
		ICoreProxy_ptr MakeProxy (ICoreProxy_ptr proxy)
		{
			// Making the deferred proxy does not touch the core. The real one follows at the first
			// call, which must come after the core exists.
			return proxy ? proxy : std::make_shared<DeferredCoreProxy> ();
		}

		void SetStringsSource (Util::XmlSettingsDialog& dialog, const QString& property, const QStringList& strings)
		{
			// The models live as long as the page that shows them.
			dialog.SetDataSource (property, new QStringListModel { strings, &dialog });
		}
	}

	// The shortcut managers take the member Proxy_, as the parameter has been moved from by then.
	// Members are made in the order of the class, so Proxy_ has to stay declared before them.
	CoreInstanceObject::CoreInstanceObject (ICoreProxy_ptr proxy, QObject *parent)
	: QObject { parent }
	, Proxy_ { MakeProxy (std::move (proxy)) }
	, SettingsDialog_ { std::make_shared<Util::XmlSettingsDialog> () }
	, Plugin2Manager_ { new CorePlugin2Manager }
	, ShortcutManager_ { new ShortcutManager { Proxy_ } }
	, CoreShortcuts_ { new Util::ShortcutManager { Proxy_ } }
	{
		// Has to run before RegisterObject below asks for coresettings.xml by name.
		InitCoreSettingsResource ();

		CoreShortcuts_->SetObject (this);

		SettingsDialog_->RegisterObject (&XmlSettingsManager::Instance (), "coresettings.xml");

		connect (SettingsDialog_.get (),
				&Util::XmlSettingsDialog::pushButtonClicked,
				this,
				&CoreInstanceObject::handleSettingsButton);
	}

	CoreInstanceObject::~CoreInstanceObject ()
	{
		// This and the hook relay are made without a parent, so nothing else deletes them.
		delete CoreShortcuts_;
		delete Plugin2Manager_;

		// Placed into a tab widget, the tab goes with it.
		if (SettingsTab_ && !SettingsTab_->parent ())
			delete SettingsTab_.data ();
		// The pointer is null if the settings page has deleted the widget already. After Release
		// the widget has no parent and is deleted here.
		if (ShortcutManager_ && !ShortcutManager_->parent ())
			delete ShortcutManager_.data ();
	}

	// The argument is ignored: the proxy chosen in the constructor serves for the whole life of
	// the object.
	void CoreInstanceObject::Init (ICoreProxy_ptr)
	{
		// Actions and tab classes do not depend on the page, so they are set up before the early
		// return.
		RegisterCoreActions ();

		TabClasses_ = { SettingsTab::MakeTabClassInfo (this) };

		// Released already: there is no page to fill.
		if (!SettingsDialog_)
			return;

		const auto pm = Proxy_->GetPluginsManager ();
		// The plug-ins manager is also the model of the plug-in list. Without a manager the dialog
		// is made with a null model.
		const auto pluginsModel = pm ? qobject_cast<QAbstractItemModel*> (pm->GetQObject ()) : nullptr;
		SettingsDialog_->SetCustomWidget ("PluginManager", new PluginManagerDialog { pluginsModel, Proxy_, this });

		const auto appDir = QCoreApplication::applicationDirPath ();
		// An unset directory falls back to the one beside the program: with the program in
		// /opt/app, that is /opt/app/translations.
		const auto languages = MakeLanguagesModel (TranslationsDir_.isEmpty () ?
				appDir + "/translations" :
				TranslationsDir_);
		// MakeLanguagesModel returns a model without a parent; the page becomes its owner here.
		languages->setParent (SettingsDialog_.get ());
		SettingsDialog_->SetDataSource ("Language", languages);

		auto& xsm = XmlSettingsManager::Instance ();

		SetStringsSource (*SettingsDialog_, "IconSet",
				ThemeHooks_.ListIconSets_ ? ThemeHooks_.ListIconSets_ () : QStringList {});
		// The slot is given by name, so renaming it means changing this text too; the compiler
		// would not notice. The direct call after it applies the stored icon set during Init.
		xsm.RegisterObject ("IconSet", this, "updateIconSet");
		updateIconSet ();

		SetStringsSource (*SettingsDialog_, "PluginsIconset",
				ListIconsets (IconsetDirs_.isEmpty () ?
						Util::GetPathCandidates (Util::SysPath::Share, "global_icons/plugins/") :
						IconsetDirs_));

		if (ThemeHooks_.GetColorThemesModel_)
			SettingsDialog_->SetDataSource ("ColorTheme", ThemeHooks_.GetColorThemesModel_ ());
		xsm.RegisterObject ("ColorTheme", this, "updateColorTheme");
		updateColorTheme ();

		// The stored style is passed in so that the list contains it exactly as stored, even if
		// the toolkit spells it differently.
		SetStringsSource (*SettingsDialog_, "AppQStyle", ListAppStyles (xsm.property ("AppQStyle").toString ()));

		// From here on the widget belongs to the page, until Release takes it out again.
		SettingsDialog_->SetCustomWidget ("ShortcutManager", ShortcutManager_.data ());
		if (ThemeHooks_.MakeTagsViewer_)
			SettingsDialog_->SetCustomWidget ("TagsViewer", ThemeHooks_.MakeTagsViewer_ ());

		const auto& lang = xsm.property ("Language").toString ();
		// "system" keeps the locale Qt took from the environment. A code such as "de" becomes the
		// default for each QLocale made without arguments afterwards.
		if (lang != "system")
			QLocale::setDefault (QLocale { lang });
	}

	void CoreInstanceObject::SecondInit ()
	{
		BuildNewTabModel ();
		// Splits the work with GetSettingsTab: a tab made earlier is initialized here, a later one
		// as soon as it is made.
		SecondInitDone_ = true;
		if (SettingsTab_)
			SettingsTab_->Initialize ();
	}

	void CoreInstanceObject::Release ()
	{
		// The shortcut page answers the plug-ins as long as this object lives.
		if (ShortcutManager_)
			ShortcutManager_->setParent (nullptr);
		// Destroying the dialog destroys its child widgets, which is why the shortcut page is
		// detached first. The dialog itself lives on while a caller of GetSettingsDialog still
		// holds it.
		SettingsDialog_.reset ();
	}

	QByteArray CoreInstanceObject::GetUniqueID () const
	{
		return "org.Velnor.CoreInstance";
	}

	QString CoreInstanceObject::GetName () const
	{
		return "Velnor";
	}

	QString CoreInstanceObject::GetInfo () const
	{
		return tr ("Velnor Core module.");
	}

	QIcon CoreInstanceObject::GetIcon () const
	{
		return QIcon { "vnicons:/resources/images/velnor.svg" };
	}

	// Shares ownership with the caller; null after Release.
	XmlSettingsDialog_ptr CoreInstanceObject::GetSettingsDialog () const
	{
		return SettingsDialog_;
	}

	TabClasses_t CoreInstanceObject::GetTabClasses () const
	{
		return TabClasses_;
	}

	void CoreInstanceObject::TabOpenRequested (const QByteArray& tabClass)
	{
		if (tabClass != "org.Velnor.SettingsPane")
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown tab class"
					<< tabClass;
			return;
		}

		// One tab serves all requests while it lives. It is announced before it is raised, as the
		// receiver must know a tab to bring it to the front.
		const auto tab = GetSettingsTab ();
		emit addNewTab (tr ("Settings"), tab);
		emit raiseTab (tab);
	}

	QMap<QString, ActionInfo> CoreInstanceObject::GetActionInfo () const
	{
		return CoreShortcuts_->GetActionInfo ();
	}

	void CoreInstanceObject::SetShortcut (const QString& id, const QKeySequences_t& sequences)
	{
		CoreShortcuts_->SetShortcut (id, sequences);
	}

	QSet<QByteArray> CoreInstanceObject::GetExpectedPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_CORE };
	}

	void CoreInstanceObject::AddPlugin (QObject *plugin)
	{
		Plugin2Manager_->AddPlugin (plugin);
	}

	// Copies the hooks. Init uses them to fill the page, and the icon and colour hooks run again
	// whenever updateIconSet or updateColorTheme is called.
	void CoreInstanceObject::SetThemeHooks (const CoreThemeHooks& hooks)
	{
		ThemeHooks_ = hooks;
	}

	// Only Init reads these, so a later call changes nothing on the page. An empty value selects
	// the default place for that part alone.
	void CoreInstanceObject::SetDataDirectories (const QString& translations, const QStringList& iconsets)
	{
		TranslationsDir_ = translations;
		IconsetDirs_ = iconsets;
	}

	CorePlugin2Manager* CoreInstanceObject::GetCorePlugin2Manager () const
	{
		return Plugin2Manager_;
	}

	// Makes the tab on first request. If a tab widget has deleted it since, the QPointer is null
	// and the next call makes a new one.
	SettingsTab* CoreInstanceObject::GetSettingsTab () const
	{
		if (!SettingsTab_)
		{
			// The tab and the connection need a non-const object, although making the tab late
			// does not change what callers see.
			const auto self = const_cast<CoreInstanceObject*> (this);
			SettingsTab_ = new SettingsTab { Proxy_, self };
			// Joins signal to signal: the tab's wish to close leaves this object as its own
			// removeTab.
			connect (SettingsTab_.data (),
					&SettingsTab::remove,
					self,
					&CoreInstanceObject::removeTab);
			if (SecondInitDone_)
				SettingsTab_->Initialize ();
		}
		return SettingsTab_;
	}

	// The same object as GetShortcutManager returns, seen through its interface. It differs from
	// CoreShortcuts_, which holds only the core's own actions.
	IShortcutProxy* CoreInstanceObject::GetShortcutProxy () const
	{
		return ShortcutManager_;
	}

	ShortcutManager* CoreInstanceObject::GetShortcutManager () const
	{
		return ShortcutManager_;
	}

	Util::ShortcutManager* CoreInstanceObject::GetCoreShortcutManager () const
	{
		return CoreShortcuts_;
	}

	// Runs in SecondInit, as it asks the other plug-ins for their tab classes.
	void CoreInstanceObject::BuildNewTabModel ()
	{
		const auto model = new QStandardItemModel { this };

		const auto context = new QStandardItem { tr ("Context-dependent") };
		// This value has no "|", which sets it apart from the plug-in rows below.
		context->setData ("contextdependent", Qt::UserRole);
		model->appendRow (context);

		if (const auto pm = Proxy_->GetPluginsManager ())
			for (const auto object : pm->GetAllPlugins ())
			{
				const auto tabs = qobject_cast<IHaveTabs*> (object);
				const auto info = qobject_cast<IInfo*> (object);
				// Both interfaces are needed: one lists the tab classes, the other gives the name
				// and ID that go into each row.
				if (!tabs || !info)
					continue;

				for (const auto& tc : tabs->GetTabClasses ())
				{
					const auto item = new QStandardItem { info->GetName () + ": " + tc.VisibleName_ };
					item->setToolTip (tc.Description_);
					item->setIcon (tc.Icon_);
					// The plug-in ID and the tab class together name the choice: plug-in "org.a"
					// with class "b" is stored as "org.a|b".
					item->setData (info->GetUniqueID () + "|" + tc.TabClass_, Qt::UserRole);
					model->appendRow (item);
				}
			}

		qDebug () << VELNOR_FUNC_INFO
				<< "DefaultNewTab"
				<< XmlSettingsManager::Instance ().property ("DefaultNewTab");

		if (SettingsDialog_)
			SettingsDialog_->SetDataSource ("DefaultNewTab", model);
	}

	void CoreInstanceObject::RegisterCoreActions ()
	{
		const auto icon = [this] (const QString& name)
		{
			// Asked for at each registration. Without a theme manager the action is still
			// registered, with an empty icon.
			const auto itm = Proxy_->GetIconThemeManager ();
			return itm ? itm->GetIcon (name, {}) : QIcon {};
		};
		const auto reg = [&] (const QString& id, const QString& text,
				const QKeySequences_t& sequences, const QString& iconName)
		{
			CoreShortcuts_->RegisterActionInfo (id,
					{ text, sequences, iconName.isEmpty () ? QIcon {} : icon (iconName) });
		};

		reg ("SwitchToPrevTab", tr ("Switch to previously active tab"),
				{ QKeySequence { Qt::CTRL + Qt::Key_Space } }, "edit-undo");
		reg ("FullScreen", tr ("Toggle fullscreen"), { QKeySequence { "F11" } }, "view-fullscreen");
		reg ("CloseTab", tr ("Close tab"), { QKeySequence { "Ctrl+W" } }, "tab-close");
		reg ("SwitchToLeftTab", tr ("Switch to tab to the left"), { QKeySequence { "Ctrl+PgUp" } }, "go-previous");
		reg ("SwitchToRightTab", tr ("Switch to tab to the right"), { QKeySequence { "Ctrl+PgDown" } }, "go-next");
		reg ("Settings", tr ("Settings"), { QKeySequence { "Ctrl+P" } }, "configure");
		reg ("Quit", tr ("Quit Velnor"), { QKeySequence { "F10" } }, "application-exit");
		// Two sequences for one action: either of them opens the dialog.
		reg ("Find.Show", tr ("Open find dialog (where applicable)"),
				{ QKeySequence { "Ctrl+F" }, QKeySequence { "Ctrl+F3" } }, "edit-find");
		// The empty icon name skips the theme lookup.
		reg ("Find.Prev", tr ("Find previous (where applicable)"), { QKeySequence { "Shift+F3" } }, {});
		reg ("Find.Next", tr ("Find next (where applicable)"), { QKeySequence { "F3" } }, {});
	}

	void CoreInstanceObject::handleSettingsButton (const QString& name)
	{
		// Other button names are ignored here.
		if (name != "EnableAllPlugins" && name != "DisableAllPlugins")
			return;

		const auto ipm = Proxy_->GetPluginsManager ();
		// SetAllPlugins is called on the concrete PluginManager, hence the cast. If the manager is
		// missing or of another class, the click does nothing.
		if (const auto pm = ipm ? qobject_cast<PluginManager*> (ipm->GetQObject ()) : nullptr)
			pm->SetAllPlugins (name == "EnableAllPlugins" ? Qt::Checked : Qt::Unchecked);
	}

	void CoreInstanceObject::handleSettingsForObject ()
	{
		// sender () is null when the slot is called directly, and a missing property converts to a
		// null pointer; both end in the warning below.
		const auto object = sender () ? sender ()->property ("SettableObject").value<QObject*> () : nullptr;
		if (!object)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "empty object"
					<< sender ();
			return;
		}
		GetSettingsTab ()->showSettingsFor (object);
	}

	// Called by Init and for changes of "IconSet". The theme manager and the hook are independent:
	// either may be missing.
	void CoreInstanceObject::updateIconSet ()
	{
		if (const auto itm = Proxy_->GetIconThemeManager ())
			itm->UpdateIconset (findChildren<QAction*> ());
		if (ThemeHooks_.UpdateTabIcons_)
			ThemeHooks_.UpdateTabIcons_ (findChildren<QTabWidget*> ());
	}

	void CoreInstanceObject::updateColorTheme ()
	{
		// No theme chosen (the program ships none): the start-up palette stays.
		const auto& theme = XmlSettingsManager::Instance ().property ("ColorTheme").toString ();
		// The unset hook is checked too, since calling an empty std::function throws.
		if (ThemeHooks_.SetColorTheme_ && !theme.isEmpty ())
			ThemeHooks_.SetColorTheme_ (theme);
	}
}
