/*
 * Builds the application's long-lived objects, connects them and takes them down in a fixed order.
 * The constructor only wires things up; DelayedInit starts the plug-ins and lets entities from the
 * local socket be handled at once instead of queued. Entities from the socket, from plug-ins and
 * from TryToAddJob meet in handleGotEntity, which passes them to EntityManager_. Release raises
 * IsShuttingDown_, lets the plug-ins go and then drops the objects they worked with.
 * PluginManager_ is null from then on, which is why several methods test it first.
 */
#include "core.h"
#include <QSettings>
#include <xsd/settingsstore.h>
#include "tags/tagsviewer.h"
#include <stdexcept>
#include <cstdio>
#include <QAbstractNetworkCache>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QMainWindow>
#include <QTimer>
#include <QUrl>
#include <QtDebug>
#include <interfaces/interfaceids.h>
#include <interfaces/iinfo.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ihavetabs.h>
#include <interfaces/idownload.h>
#include <interfaces/iactionsexporter.h>
#include <interfaces/isummaryrepresentation.h>
#include <util/db/keychaincredentialstore.h>
#include <util/sys/paths.h>
#include <util/util/entitymetatype.h>
#include <util/xpc/util.h>
#include <xsd/xmlsettingsdialog.h>
#include "shell/application.h"
#include "shell/debugmessagehandler.h"
#include "plugins/coreinstanceobject.h"
#include "plugins/coreproxy.h"
#include "windows/settingstab.h"
#include "plugins/coreplugin2manager.h"
#include "windows/dockmanager.h"
#include "windows/mainwindow.h"
#include "entities/entitymanager.h"
#include "shell/localsockethandler.h"
#include "network/networkaccessmanager.h"
#include "windows/newtabmenumanager.h"
#include "windows/rootwindowsmanager.h"
#include "storage/storagebackend.h"
#include "shell/xmlsettingsmanager.h"
#include "pluginmanager/pluginmanager.h"
#include "tags/tagsmanager.h"
#include "themes/colorthemeengine.h"
#include "themes/iconthemeengine.h"

namespace Velnor
{
	namespace
	{
		// The options are empty when the application object is not an Application, for example a
		// plain QCoreApplication. The fallback is static because a reference to it is returned.
		const boost::program_options::variables_map& GetVarMap ()
		{
			static const boost::program_options::variables_map empty;
			const auto app = qobject_cast<Application*> (QCoreApplication::instance ());
			return app ? app->GetVarMap () : empty;
		}

		// The single-instance server the application started listening on.
		std::unique_ptr<LocalServer> TakeLocalServer ()
		{
			const auto app = qobject_cast<Application*> (QCoreApplication::instance ());
			return app ? app->TakeLocalServer () : nullptr;
		}

		bool HasOption (const char *name)
		{
			return GetVarMap ().count (name) > 0;
		}

		// The option may hold narrow or wide strings. The pointer form of any_cast gives null for
		// the wrong type instead of throwing, so both are tried in turn; a value of another type
		// gives an empty list.
		QStringList GetExplicitPluginPaths ()
		{
			QStringList result;
			const auto& map = GetVarMap ();
			if (!map.count ("plugin"))
				return result;

			const auto& value = map ["plugin"].value ();
			if (const auto strings = boost::any_cast<std::vector<std::string>> (&value))
				for (const auto& path : *strings)
					result << QString::fromStdString (path);
			else if (const auto wstrings = boost::any_cast<std::vector<std::wstring>> (&value))
				for (const auto& path : *wstrings)
					result << QString::fromStdWString (path);
			return result;
		}

		bool ImplementsIHaveTabs (QObject *object)
		{
			return qobject_cast<IHaveTabs*> (object);
		}

		// Runs from the constructor's initialiser list, so the core passed on is still only partly
		// made.
		PluginManager* StartPluginManager (Core& core)
		{
			const auto manager = new PluginManager { core, GetExplicitPluginPaths (), &core, HasOption ("multiprocess") };
			// Listing the plug-ins loads none.
			if (!HasOption ("list-plugins"))
				manager->StartLibraryChecks ();
			return manager;
		}
	}

	// Members are initialised in the order the class declares them, whatever the order here.
	// DockManager_ takes pointers from RootWindowsManager_ and CoreInstanceObj_, so both have to
	// be declared before it.
	Core::Core ()
	: NetworkAccessManager_ { std::make_shared<NetworkAccessManager> (XmlSettingsManager::Instance (),
				Util::CreateIfNotExists ("core").filePath ("cookies.txt")) }
	// Early: its libraries load while the rest of the core and the first window are made.
	, PluginManager_ { StartPluginManager (*this) }
	, StorageBackend_ { std::make_shared<SQLStorageBackend> (std::make_shared<Util::KeychainCredentialStore> ("Velnor"),
				Util::CreateIfNotExists ("core").filePath ("core.db")) }
	, LocalSocketHandler_ { std::make_shared<LocalSocketHandler> (TakeLocalServer ()) }
	, NewTabMenuManager_ { std::make_shared<NewTabMenuManager> (&XmlSettingsManager::Instance (),
			[this] (const QSet<QByteArray>& classes)
			{
				// The menu manager can ask after Release has cleared the pointer; it then gets an
				// empty list.
				return PluginManager_ ? PluginManager_->FindParentPlugins (classes) : QObjectList {};
			}) }
	, IconThemeEngine_ { std::make_unique<IconThemeEngine> (XmlSettingsManager::Instance (),
			"oxygen",
			QCoreApplication::applicationDirPath () + "/icons/") }
	, CoreInstanceObj_ { std::make_shared<CoreInstanceObject> () }
	, RootWindowsManager_ { std::make_shared<RootWindowsManager> () }
	, DockManager_ { new DockManager { RootWindowsManager_.get (), CoreInstanceObj_->GetCorePlugin2Manager (), this } }
	{
		// The dock manager takes the windows manager in its constructor, so the link back can only
		// be set once both exist.
		RootWindowsManager_->SetDockManager (DockManager_);
		RootWindowsManager_->SetNewTabMenuManager (NewTabMenuManager_.get ());

		// Plug-ins' entity signals are queued to the core.
		Util::RegisterEntityMetaType ();

		// Icons asked for before the core settings page applies "IconSet" come from it too.
		IconThemeEngine_->UpdateIconset ({});

		// The hooks call the getters when they are used, not here. The colour theme engine and the
		// tags manager are therefore still made on first need.
		CoreThemeHooks hooks;
		hooks.ListIconSets_ = [this] { return GetIconThemeEngine ()->ListIconSets (); };
		hooks.UpdateTabIcons_ = [this] (const QList<QTabWidget*>& widgets) { GetIconThemeEngine ()->UpdateTabIcons (widgets); };
		hooks.GetColorThemesModel_ = [this] { return GetColorThemeEngine ()->GetThemesModel (); };
		hooks.SetColorTheme_ = [this] (const QString& name) { GetColorThemeEngine ()->SetTheme (name); };
		hooks.MakeTagsViewer_ = [this] () -> QWidget* { return new TagsViewer { *GetTagsManager () }; };
		CoreInstanceObj_->SetThemeHooks (hooks);

		const auto relay = CoreInstanceObj_->GetCorePlugin2Manager ();
		relay->RegisterHookable (NetworkAccessManager_.get ());
		relay->RegisterHookable (DockManager_);
		relay->RegisterHookable (RootWindowsManager_.get ());

		connect (RootWindowsManager_.get (),
				&RootWindowsManager::tabIsMoving,
				DockManager_,
				&DockManager::handleTabMove);

		connect (CoreInstanceObj_.get (),
				&CoreInstanceObject::settingsButtonClicked,
				this,
				&Core::handleSettingClicked);

		// Until DelayedInit has started the plug-ins, entities are only stored. DelayedInit
		// removes this very connection, so the two have to name the same signal and slot.
		connect (LocalSocketHandler_.get (),
				&LocalSocketHandler::gotEntity,
				this,
				&Core::queueEntity);
		connect (LocalSocketHandler_.get (),
				&LocalSocketHandler::showWindowRequested,
				this,
				[this]
				{
					// Without a first window the request is dropped.
					if (const auto window = RootWindowsManager_->GetMainWindow (0))
						static_cast<MainWindow*> (window)->showMain ();
				});

		connect (NetworkAccessManager_.get (),
				&NetworkAccessManager::error,
				this,
				&Core::error);
		// Network errors, forwarded by the connection above, and those TryToAddJob emits both end
		// here, in the first window. With no window the text is dropped.
		connect (this,
				&Core::error,
				this,
				[this] (const QString& text)
				{
					if (const auto window = RootWindowsManager_->GetMainWindow (0))
						static_cast<MainWindow*> (window)->catchError (text);
				});

		// Handed over as a plain pointer, which keeps nothing alive; Release lets go of the
		// network manager before the store.
		NetworkAccessManager_->SetStorageBackend (StorageBackend_.get ());

		// The callbacks read the shutdown flag and look up the window at the time of each call, so
		// the entity manager sees later changes of both.
		EntityManager_ = new EntityManager { PluginManager_,
				[this] { return IsShuttingDown_; },
				[this] (const Entity& e) { return ShowUnhandledNotification (e); },
				this };
	}

	// Defaulted here, where the types held by the unique_ptr members are complete, as deleting
	// them requires.
	Core::~Core () = default;

	// The first call runs the whole constructor. The Application has to exist by then, or the
	// options read there come out empty and no local server is taken over.
	Core& Core::Instance ()
	{
		static Core core;
		return core;
	}

	PluginManager* Core::GetPluginManager () const
	{
		return PluginManager_;
	}

	// The plug-in manager is itself the model, so this too is null after Release.
	QAbstractItemModel* Core::GetPluginsModel () const
	{
		return PluginManager_;
	}

	NetworkAccessManager* Core::GetNetworkAccessManager () const
	{
		return NetworkAccessManager_.get ();
	}

	StorageBackend* Core::GetStorageBackend () const
	{
		return StorageBackend_.get ();
	}

	NewTabMenuManager* Core::GetNewTabMenuManager () const
	{
		return NewTabMenuManager_.get ();
	}

	CoreInstanceObject* Core::GetCoreInstanceObject () const
	{
		return CoreInstanceObj_.get ();
	}

	EntityManager* Core::GetEntityManager () const
	{
		return EntityManager_;
	}

	QObject* Core::GetCoreObject () const
	{
		return CoreInstanceObj_.get ();
	}

	ICoreProxy_ptr Core::MakeProxy ()
	{
		return std::make_shared<CoreProxy> ();
	}

	ShortcutManager* Core::GetShortcutManager () const
	{
		return CoreInstanceObj_->GetShortcutManager ();
	}

	// The page is chosen before the tab is requested, so the tab comes up with the plug-in's
	// settings already selected.
	void Core::OpenSettings (QObject *plugin)
	{
		const auto tab = CoreInstanceObj_->GetSettingsTab ();
		tab->showSettingsFor (plugin);
		CoreInstanceObj_->TabOpenRequested (tab->GetTabClassInfo ().TabClass_);
	}

	RootWindowsManager* Core::GetRootWindowsManager () const
	{
		return RootWindowsManager_.get ();
	}

	DockManager* Core::GetDockManager () const
	{
		return DockManager_;
	}

	// Null once Release has dropped the core object.
	IShortcutProxy* Core::GetShortcutProxy () const
	{
		return CoreInstanceObj_ ? CoreInstanceObj_->GetShortcutProxy () : nullptr;
	}

	IconThemeEngine* Core::GetIconThemeEngine () const
	{
		return IconThemeEngine_.get ();
	}

	// Made on first use. The engine gets a function rather than a list of windows, so each call
	// sees the windows open at that moment, including those opened after the engine was made.
	ColorThemeEngine* Core::GetColorThemeEngine ()
	{
		if (!ColorThemeEngine_)
			ColorThemeEngine_ = std::make_unique<ColorThemeEngine> ([this]
					{
						QList<QWidget*> windows;
						const auto rootWM = RootWindowsManager_.get ();
						for (int i = 0, count = rootWM ? rootWM->GetWindowsCount () : 0; i < count; ++i)
							windows << rootWM->GetMainWindow (i);
						return windows;
					});
		return ColorThemeEngine_.get ();
	}

	TagsManager* Core::GetTagsManager ()
	{
		if (!TagsManager_)
			TagsManager_ = std::make_unique<TagsManager> (XmlSettingsManager::Instance ());
		return TagsManager_.get ();
	}

	bool Core::IsShuttingDown () const
	{
		return IsShuttingDown_;
	}

	void Core::DelayedInit ()
	{
		// Listing ends the process here, before Init is reached. std::exit does not return to the
		// caller.
		if (HasOption ("list-plugins"))
		{
			for (const auto& loader : PluginManager_->GetAllAvailable ())
			{
				// A file name may hold line breaks and terminal controls.
				std::printf ("Found plugin: %s\n", DebugHandler::EscapeForLog (loader->GetFileName ()).toUtf8 ().constData ());
				std::fflush (stdout);
			}
			std::exit (0);
		}

		PluginManager_->Init (HasOption ("safe-mode"));

		// The exporters are plug-ins, so their actions are collected after Init.
		NewTabMenuManager_->AddExportedActions (CollectExportedActions ());

		// The queueing slot has to go before the handling one is connected, or an entity would be
		// both stored and handled. Those already stored wait for pullEntityQueue: one queued
		// before this point is handled about two seconds later, after one that arrives a second
		// from now.
		disconnect (LocalSocketHandler_.get (),
				&LocalSocketHandler::gotEntity,
				this,
				&Core::queueEntity);
		connect (LocalSocketHandler_.get (),
				&LocalSocketHandler::gotEntity,
				this,
				[this] (const Entity& e) { handleGotEntity (e); },
				Qt::DirectConnection);

		// The delays count from here and need a running event loop. Each timer is bound to its
		// receiver and does not fire once that object has been destroyed.
		QTimer::singleShot (1000, LocalSocketHandler_.get (), SLOT (pullCommandLine ()));
		QTimer::singleShot (2000, this, &Core::pullEntityQueue);
		QTimer::singleShot (10000, this, &Core::handlePluginLoadErrors);
		// After the window: a first start creates the store's table, a durable write. A
		// login asked for before then prepares the store at once.
		QTimer::singleShot (1000, StorageBackend_.get (), [backend = StorageBackend_.get ()] { backend->Prepare (); });
	}

	// The overload takes everything down and fills the store; the commit comes after it, so values
	// set while the plug-ins go are part of the same write.
	void Core::Release ()
	{
		const auto store = XmlSettingsManager::Instance ().GetSettings ();
		Release (*store);
		Util::CommitSettings (*store);
	}

	// The order matters. The windows write their state while the plug-ins still exist, the
	// shutdown flag is up before the plug-ins go, and the shared objects are dropped after them.
	void Core::Release (QSettings& store)
	{
		RootWindowsManager_->Release (store);
		// The store would write itself as soon as events are processed (while the plug-ins
		// go): it is written once, by the caller, when everything is in.
		QCoreApplication::removePostedEvents (&store, QEvent::UpdateRequest);
		// EntityManager_ reads this flag through its callback, so it is set before the plug-ins
		// are released.
		IsShuttingDown_ = true;
		// Dropped before the plug-ins, whose release may take a while, so that the core no longer
		// holds a source of outside entities.
		LocalSocketHandler_.reset ();

		// Not queued: every setting is written once, after the plug-ins have gone.
		{
			// The guard lasts only to the end of this block, so init mode covers this one property
			// and not the tags or the plug-ins below.
			auto& settings = XmlSettingsManager::Instance ();
			const auto guard = settings.EnterInitMode ();
			settings.setProperty ("FirstStart", "false");
		}
		// Tests the member instead of calling GetTagsManager, which would make a manager just to
		// flush it.
		if (TagsManager_)
			TagsManager_->Flush ();

		if (PluginManager_)
		{
			// Set before the release it reports on. The handler compares with CoreInstanceObj_ and
			// uses the windows manager, so both have to be alive until the plug-in manager is
			// deleted.
			PluginManager_->SetReleasedHandler ([this] (const QObjectList& plugins)
					{
						// The core pseudo-plug-in's pages go with it.
						for (const auto plugin : plugins)
							if (plugin == CoreInstanceObj_.get ())
								RootWindowsManager_->DetachPluginTabs (plugin);
							else
								RootWindowsManager_->DestroyPluginTabs (plugin);
					});
			PluginManager_->Release ();
			// Deleted by hand, ahead of the objects below, and then set to null: MapToSource,
			// GetSpeeds, GetSettingsHolders and others take null to mean that there are no
			// plug-ins.
			delete PluginManager_;
			PluginManager_ = nullptr;
		}

		CoreInstanceObj_.reset ();
		NetworkAccessManager_.reset ();
		StorageBackend_.reset ();
	}

	// Plug-ins' signals are connected by name, as they are known only at run time. The entity
	// signals are optional and looked up first, since connecting to a missing one fails with a
	// warning; the tab signals are connected for any plug-in that implements IHaveTabs.
	void Core::SetupConnections (QObject *plugin)
	{
		const auto mo = plugin->metaObject ();
		const auto has = [mo] (const char *signature)
		{
			// indexOfSignal compares normalised signatures: "gotEntity(const Velnor::Entity&)" has
			// to become "gotEntity(Velnor::Entity)" to be found.
			return mo->indexOfSignal (QMetaObject::normalizedSignature (signature)) >= 0;
		};

		// The sender reads the bool when its emit returns, so the slot has to run directly, as the
		// default connection does within one thread.
		if (has ("couldHandle(const Velnor::Entity&,bool*)"))
			connect (plugin,
					SIGNAL (couldHandle (const Velnor::Entity&, bool*)),
					this,
					SLOT (handleCouldHandle (const Velnor::Entity&, bool*)));
		// Queued, so the emitter goes on before the entity is handled and gets no result. The
		// queue copies the entity, which needs the type registered in the constructor.
		if (has ("gotEntity(const Velnor::Entity&)"))
			connect (plugin,
					SIGNAL (gotEntity (const Velnor::Entity&)),
					this,
					SLOT (handleGotEntity (Velnor::Entity)),
					Qt::QueuedConnection);
		// The same slot as above, but with the two pointers, which it fills before the emit
		// returns. This one must therefore not be queued.
		if (has ("delegateEntity(const Velnor::Entity&,int*,QObject**)"))
			connect (plugin,
					SIGNAL (delegateEntity (const Velnor::Entity&, int*, QObject**)),
					this,
					SLOT (handleGotEntity (Velnor::Entity, int*, QObject**)));

		if (!ImplementsIHaveTabs (plugin))
			return;

		const auto rootWM = RootWindowsManager_.get ();
		connect (plugin,
				SIGNAL (addNewTab (QString, QWidget*)),
				rootWM,
				SLOT (add (QString, QWidget*)));
		connect (plugin,
				SIGNAL (removeTab (QWidget*)),
				rootWM,
				SLOT (remove (QWidget*)));
		connect (plugin,
				SIGNAL (changeTabName (QWidget*, QString)),
				rootWM,
				SLOT (changeTabName (QWidget*, QString)),
				Qt::UniqueConnection);
		connect (plugin,
				SIGNAL (changeTabIcon (QWidget*, QIcon)),
				rootWM,
				SLOT (changeTabIcon (QWidget*, QIcon)),
				Qt::UniqueConnection);
		connect (plugin,
				SIGNAL (raiseTab (QWidget*)),
				rootWM,
				SLOT (bringToFront (QWidget*)),
				Qt::UniqueConnection);
	}

	void Core::AddToNewTabMenu (QObject *plugin)
	{
		if (ImplementsIHaveTabs (plugin))
			NewTabMenuManager_->AddObject (plugin);
	}

	void Core::TryToAddJob (const QString& what)
	{
		const auto& payload = QFileInfo::exists (what) ?
				QUrl::fromLocalFile (what) :
				QUrl { what, QUrl::TolerantMode };

		Entity e;
		e.Payload_ = payload;
		e.Parameters_ = UserAction;

		if (!handleGotEntity (e))
			emit error (tr ("No plugins are able to download \"%1\"").arg (what));
	}

	// Each exporter's actions stay a group of their own; exporters without any add no empty group.
	QList<QList<QAction*>> Core::CollectExportedActions () const
	{
		QList<QList<QAction*>> result;
		if (!PluginManager_)
			return result;

		for (const auto exporter : PluginManager_->GetAllOfInterface<IActionsExporter*> ())
		{
			const auto& actions = exporter->GetActions (ActionsEmbedPlace::CommonContextMenu);
			if (!actions.isEmpty ())
				result << actions;
		}
		return result;
	}

	// Each summary plug-in is asked in turn and the first usable answer wins. An index counts only
	// with a row and column of at least 0 and a model; if none qualifies, the result is an invalid
	// index.
	QModelIndex Core::MapToSource (const QModelIndex& index) const
	{
		if (!PluginManager_)
			return {};

		for (const auto summary : PluginManager_->GetAllOfInterface<ISummaryRepresentation*> ())
		{
			const auto& mapped = summary->MapToSource (index);
			if (mapped.row () >= 0 && mapped.column () >= 0 && mapped.model ())
				return mapped;
		}
		return {};
	}

	QObjectList Core::GetSettingsHolders () const
	{
		QObjectList result;
		if (!PluginManager_)
			return result;

		for (const auto object : PluginManager_->GetAllPlugins ())
			if (qobject_cast<IHaveSettings*> (object))
				result << object;
		return result;
	}

	// Adds up the speeds of all downloaders. An exception from one is logged and the loop goes on,
	// so the others still count.
	QPair<qint64, qint64> Core::GetSpeeds () const
	{
		qint64 download = 0;
		qint64 upload = 0;
		if (!PluginManager_)
			return { download, upload };

		// The root objects are listed, not the interfaces, so that the warnings below can name the
		// plug-in.
		for (const auto object : PluginManager_->GetAllRootsOfInterface<IDownload*> ())
		{
			const auto dl = qobject_cast<IDownload*> (object);
			try
			{
				// Added one after the other: if the second call throws, the download speed just
				// added stays in the sum.
				download += dl->GetDownloadSpeed ();
				upload += dl->GetUploadSpeed ();
			}
			catch (const std::exception& e)
			{
				qWarning () << "QPair<long long int, long long int> Velnor::Core::GetSpeeds() const"
						<< "unable to get speeds"
						<< e.what ()
						<< object;
			}
			catch (...)
			{
				qWarning () << "QPair<long long int, long long int> Velnor::Core::GetSpeeds() const"
						<< "unable to get speeds"
						<< object;
			}
		}
		return { download, upload };
	}

	// The button's name selects the action, and a name not listed here does nothing. Each action
	// asks first and leaves everything as it was when declined.
	void Core::handleSettingClicked (const QString& name)
	{
		const auto parent = RootWindowsManager_->GetPreferredWindow ();
		if (name == "ClearCache")
		{
			if (QMessageBox::question (parent,
						"Velnor",
						tr ("Do you really want to clear the network cache?"),
						QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
				return;
			// A network manager may have no cache set.
			if (const auto cache = NetworkAccessManager_->cache ())
				cache->clear ();
		}
		else if (name == "ClearCookies")
		{
			if (QMessageBox::question (parent,
						"Velnor",
						tr ("Do you really want to clear cookies?"),
						QMessageBox::Yes | QMessageBox::No) == QMessageBox::No)
				return;
			NetworkAccessManager_->ClearCookies ();
		}
		else if (name == "SetStartupPassword")
		{
			const auto& notice = tr ("This security measure is easily circumvented by modifying "
						"Velnor's settings files (or registry on Windows) in a text editor.") +
					" " +
					tr ("For proper and robust protection consider using some third-party tools "
						"like <em>encfs</em>") +
					" (https://vgough.github.io/encfs/)." +
					"<br/><br/>" +
					tr ("Accept this dialog if you understand the above and this kind of "
						"security through obscurity is OK for you.");
			if (QMessageBox::question (parent,
						"Velnor",
						notice,
						QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
				return;

			bool ok = false;
			const auto& password = QInputDialog::getText (parent,
					"Velnor",
					tr ("Enter new startup password:"),
					QLineEdit::Password,
					{},
					&ok);
			// Cancelling keeps the stored value. Confirming an empty field is different: it goes
			// on and stores an empty value in place of a digest.
			if (!ok)
				return;

			// The setting receives the digest as 40 hexadecimal characters, so whatever compares a
			// password with it has to hash the UTF-8 text the same way.
			const auto& stored = password.isEmpty () ?
					QString {} :
					QString::fromLatin1 (QCryptographicHash::hash (password.toUtf8 (),
								QCryptographicHash::Sha1).toHex ());
			XmlSettingsManager::Instance ().setProperty ("StartupPassword", stored);
		}
	}

	// EntityManager_ calls this through its callback. False means that there was no window to show
	// the text in. A missing "Text" gives an empty string and a missing "Priority" gives 0.
	bool Core::ShowUnhandledNotification (const Entity& entity)
	{
		const auto window = RootWindowsManager_ ?
				static_cast<MainWindow*> (RootWindowsManager_->GetMainWindow (0)) :
				nullptr;
		if (!window)
			return false;
		window->ShowNotification (entity.Payload_.toString (),
				entity.Additional_.value ("Text").toString (),
				static_cast<Priority> (entity.Additional_.value ("Priority").toInt ()));
		return true;
	}

	// Works in two ways. With both pointers the entity is delegated, and they receive the job's ID
	// and its handler; the result is true only if there is a handler. With either pointer missing
	// the entity is handled normally and nothing is written back.
	bool Core::handleGotEntity (Entity entity, int *id, QObject **provider)
	{
		if (id && provider)
		{
			// Both outputs are written even when no handler was found, so callers have to check
			// the result or the handler before using the ID.
			const auto& result = EntityManager_->DelegateEntity (entity);
			*id = result.ID_;
			*provider = result.Handler_;
			return result.Handler_;
		}

		return EntityManager_->HandleEntity (entity);
	}

	void Core::handleCouldHandle (const Entity& entity, bool *could)
	{
		*could = EntityManager_->CouldHandle (entity);
	}

	void Core::queueEntity (Entity entity)
	{
		QueuedEntities_ << entity;
	}

	void Core::pullEntityQueue ()
	{
		// Works on a copy with the member already cleared, so an entity queued during the handling
		// neither disturbs the loop nor gets lost.
		const auto queue = QueuedEntities_;
		QueuedEntities_.clear ();
		for (const auto& entity : queue)
			handleGotEntity (entity);
	}

	void Core::handlePluginLoadErrors ()
	{
		// Runs from a ten-second timer, by which time Release may already have deleted the
		// manager.
		if (!PluginManager_)
			return;

		// Each error becomes an entity of its own and takes the same way as any other.
		for (const auto& error : PluginManager_->GetPluginLoadErrors ())
			handleGotEntity (Util::MakeNotification (tr ("Plugin load error"), error, PriorityCritical));
	}
}
