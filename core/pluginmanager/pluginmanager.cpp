// The plug-in manager's life cycle: discovery, checks, initialisation, release.
#include "pluginmanager/pluginmanager.h"
#include <util/util/signature.h>
#include <stdexcept>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QtDebug>
#include <interfaces/iinfo.h>
#include <interfaces/ihaveshortcuts.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ipluginready.h>
#include <interfaces/ipluginadaptor.h>
#include <xsd/basesettingsmanager.h>
#include "shell/splashscreen.h"
#include "shell/application.h"
#include "shortcuts/shortcutmanager.h"
#include "pluginmanager/checks.h"
#include "pluginmanager/iplugincore.h"
#include "pluginmanager/loadlist.h"
#include "pluginmanager/plugintreebuilder.h"
#include "pluginmanager/sopluginloader.h"

namespace Velnor
{
	namespace
	{
		// Function names as the log has always shown them, whatever the compiler.
		constexpr auto InitSig = "void Velnor::PluginManager::Init(bool)";
		constexpr auto TryFirstInitSig = "QObject* Velnor::PluginManager::TryFirstInit(QObjectList, Velnor::PluginManager::PluginLoadProcess*)";
		constexpr auto InjectSig = "virtual void Velnor::PluginManager::InjectPlugin(QObject*)";
		constexpr auto ReleasePluginSig = "virtual void Velnor::PluginManager::ReleasePlugin(QObject*)";
		constexpr auto ReleaseSig = "void Velnor::PluginManager::Release()";

		// An object without IPlugin2 has no classes, and an empty set intersects with nothing, so
		// such an object is not matched to a host.
		QSet<QByteArray> GetClasses (QObject *object)
		{
			if (const auto plugin2 = qobject_cast<IPlugin2*> (object))
				return plugin2->GetPluginClasses ();
			return {};
		}
	}

	PluginManager::PluginLoadProcess::PluginLoadProcess (const QString& title, int max)
	: Title_ { title }
	, Max_ { max }
	{
	}

	QString PluginManager::PluginLoadProcess::GetTitle () const
	{
		return Title_;
	}

	int PluginManager::PluginLoadProcess::GetMin () const
	{
		return 0;
	}

	int PluginManager::PluginLoadProcess::GetMax () const
	{
		return Max_;
	}

	int PluginManager::PluginLoadProcess::GetValue () const
	{
		return Value_;
	}

	// Emits nothing by itself: callers emit changed () afterwards, as FirstInitPlugins and Init
	// do.
	void PluginManager::PluginLoadProcess::SetMax (int max)
	{
		Max_ = max;
	}

	void PluginManager::PluginLoadProcess::ReportValue (int value)
	{
		Value_ = value;
		emit changed ();
	}

	// Creates the loaders without loading a library. Without explicit paths, every library found
	// gets a row and the load list decides which ones take part. With explicit paths only Loaders_
	// is filled: the load list is not asked and the model has no rows.
	PluginManager::PluginManager (IPluginCore& core, const QStringList& explicitPaths,
			QObject *parent, bool multiprocess)
	: QAbstractItemModel { parent }
	, Core_ { core }
	, Multiprocess_ { multiprocess }
	, LoadList_ { std::make_unique<LoadList> () }
	, Headers_ { tr ("Name"), tr ("Description") }
	, PluginTreeBuilder_ { std::make_shared<PluginTreeBuilder> () }
	{
		// Registered under the full name so that queued connections can carry the stage as a
		// signal argument.
		qRegisterMetaType<InitStage> ("Velnor::PluginManager::InitStage");

		if (explicitPaths.isEmpty ())
		{
			CreateLoaders (FindPluginsPaths ());
			return;
		}

		const auto& found = FindPluginsPaths ();
		qDebug () << "Velnor::PluginManager::PluginManager(const QStringList&, QObject*)"
				<< "explicit paths given, entering forced loading mode";
		for (const auto& explicitPath : explicitPaths)
		{
			// An executable file is taken as given. Anything else is matched as a part of the
			// found paths, whatever the case, so "foo" takes both velnor_foo.so and
			// velnor_foobar.so.
			QStringList taken;
			const QFileInfo fi { explicitPath };
			if (fi.isFile () && fi.isExecutable ())
				taken << explicitPath;
			else
				for (const auto& path : found)
					if (path.contains (explicitPath, Qt::CaseInsensitive))
						taken << path;

			for (const auto& path : taken)
			{
				qDebug () << "adding" << path;
				Loaders_ << std::make_shared<Loaders::SOPluginLoader> (path);
			}
		}
	}

	PluginManager::~PluginManager ()
	{
		// The checks run on another thread and use the loaders, so that thread has to finish
		// before the members are destroyed.
		if (LibraryChecks_.valid ())
			LibraryChecks_.wait ();
	}

	QStringList PluginManager::FindPluginsPaths () const
	{
		const QDir dir { QCoreApplication::applicationDirPath () + "/plugins/bin" };
		if (!dir.exists ())
			return {};

		QStringList result;
		// Sorting by name fixes the order of the loaders, and with it which of two libraries with
		// the same plug-in ID is met first in LoadPlugins.
		const auto& infos = dir.entryInfoList ({ "*velnor_*.so" },
				QDir::Files,
				QDir::Name | QDir::IgnoreCase);
		for (const auto& info : infos)
			result << info.canonicalFilePath ();
		return result;
	}

	void PluginManager::CreateLoaders (const QStringList& paths)
	{
		for (const auto& path : paths)
		{
			// The canonical path is the key of the load list, so a library reached through a
			// symbolic link shares the entry of its target.
			const auto& canonical = QFileInfo { path }.canonicalFilePath ();
			const auto loader = std::make_shared<Loaders::SOPluginLoader> (canonical);
			// Both lists hold the same loader pointer. The model relies on this when it looks up a
			// row's loader in Loaders_.
			if (LoadList_->IsAllowed (canonical))
				Loaders_ << loader;
			AvailableLoaders_ << loader;
		}
	}

	namespace
	{
		bool DumpCheckTimes ()
		{
			return qgetenv ("VN_DUMP_SOCHECKS") == "1";
		}
	}

	// Optional head start for the checks, to be called before Init; without it TakeLibraryChecks
	// runs them on the spot. A second call does nothing while a result is still to be collected.
	void PluginManager::StartLibraryChecks ()
	{
		// One after another means on this thread too.
		if (LibraryChecks_.valid () || Multiprocess_)
			return;

		// The thread gets its own copy of the list. LoadPlugins matches results to Loaders_ by
		// index, so Loaders_ must not change until the results are taken.
		LibraryChecks_ = std::async (std::launch::async,
				&Checks::RunLibraryChecks, Loaders_, Checks::Mode::Parallel, DumpCheckTimes ());
	}

	QList<std::optional<QString>> PluginManager::TakeLibraryChecks ()
	{
		// get () waits for the thread and leaves the future invalid, so the waits in Release and
		// the destructor are skipped afterwards.
		if (LibraryChecks_.valid ())
			return LibraryChecks_.get ();

		return Checks::RunLibraryChecks (Loaders_,
				Multiprocess_ ? Checks::Mode::Sequential : Checks::Mode::Parallel,
				DumpCheckTimes ());
	}

	// Narrows Loaders_ down to the loaders whose plug-ins can be used, in two steps: first by the
	// results of the library checks, then by constructing each object and comparing IDs. Each
	// rejection leaves a message in PluginLoadErrors_.
	void PluginManager::LoadPlugins ()
	{
		const auto& results = TakeLibraryChecks ();

		// Backwards, so that a removal does not shift the indexes still to come: with failures at
		// 1 and 3, loader 3 goes first and 1 is still in its place. The messages are therefore
		// added last loader first.
		for (int i = results.size () - 1; i >= 0; --i)
			if (results.at (i))
			{
				Loaders_.removeAt (i);
				PluginLoadErrors_ << *results.at (i);
			}

		QMap<QByteArray, QString> id2file;
		for (auto it = Loaders_.begin (); it != Loaders_.end (); )
		{
			const auto loader = *it;
			try
			{
				// The objects are constructed here and not by the library checks, because a
				// QObject belongs to the thread that creates it.
				Checks::TryInstance (loader);
			}
			catch (const Checks::Fail& fail)
			{
				PluginLoadErrors_ << fail.Message_;
				it = Loaders_.erase (it);
				continue;
			}

			const auto info = qobject_cast<IInfo*> (loader->Instance ());
			const auto& id = info->GetUniqueID ();
			const auto& file = loader->GetFileName ();

			// The first loader with an ID keeps it. If a.so and b.so both give ID X, b.so is
			// reported and dropped.
			const bool isDuplicate = id2file.contains (id);
			if (isDuplicate)
				PluginLoadErrors_ << tr ("Plugin with ID %1 is already loaded from %2; aborting load from %3.")
						.arg (QString::fromUtf8 (id), id2file.value (id), file);
			else
				id2file [id] = file;

			// Recorded for a duplicate as well, before it is dropped, so that its row in the model
			// still has a name and a description.
			LoadList_->SetName (file, info->GetName ());
			LoadList_->SetInfo (file, info->GetInfo ());

			if (isDuplicate)
				it = Loaders_.erase (it);
			else
				++it;
		}
	}

	const QStringList& PluginManager::GetPluginLoadErrors () const
	{
		return PluginLoadErrors_;
	}

	QList<Loaders::IPluginLoader_ptr> PluginManager::GetAllAvailable () const
	{
		return AvailableLoaders_;
	}

	// Must come before Init, which reads the list once, in CollectInstances.
	void PluginManager::AddStaticPlugins (const QObjectList& objects)
	{
		StaticPlugins_ += objects;
	}

	PluginManager::InitStage PluginManager::GetInitStage () const
	{
		return InitStage_;
	}

	void PluginManager::SetInitStage (InitStage stage)
	{
		if (stage == InitStage_)
			return;

		InitStage_ = stage;
		emit initStageChanged (stage);
	}

	// Removes an object and whatever it adapts from the lists, the caches and the tree, without
	// destroying or unloading anything. It does not recalculate the order, which is left to the
	// caller. The returned list starts with the object itself, so a size above 1 means that
	// adapted objects went too.
	QObjectList PluginManager::ForgetObject (QObject *object)
	{
		QObjectList gone { object };
		gone += Adapted_.take (object);
		for (const auto item : gone)
		{
			Plugins_.removeAll (item);
			Obj2Loader_.remove (item);
			SortedPlugins_.removeAll (item);
			// Entries are set to null and not erased, so a later lookup of that ID gives null
			// without a new search.
			for (auto it = PluginID2Object_.begin (); it != PluginID2Object_.end (); ++it)
				if (*it == item)
					*it = nullptr;
			if (PluginTreeBuilder_)
				PluginTreeBuilder_->RemovePlugin (item);
		}
		return gone;
	}

	// Fills Plugins_ with the root objects, the objects their adaptors supply and the static
	// plug-ins. Only the roots enter Obj2Loader_, so that each library is destroyed and unloaded
	// through one object.
	void PluginManager::CollectInstances ()
	{
		for (const auto& loader : Loaders_)
		{
			const auto instance = loader->Instance ();
			Plugins_ << instance;
			Obj2Loader_ [instance] = loader;

			if (const auto adaptor = qobject_cast<IPluginAdaptor*> (instance))
			{
				const auto& adapted = adaptor->GetPlugins ();
				// Kept so that ForgetObject can find the adapted objects later without asking the
				// adaptor again.
				Adapted_ [instance] = adapted;
				Plugins_ += adapted;
			}
		}

		Plugins_ += StaticPlugins_;
	}

	// Unloads the libraries whose root object did not make it into the order. It must run before
	// the first stage, while none of these plug-ins has been initialised.
	void PluginManager::UnloadUnordered (const QObjectList& order)
	{
		bool adaptedGone = false;
		// Loops over a copy because ForgetObject removes items from Plugins_.
		for (const auto object : QObjectList { Plugins_ })
		{
			// Objects forgotten with their adaptor are skipped here unread.
			if (order.contains (object) || !Obj2Loader_.contains (object))
				continue;

			const auto info = qobject_cast<IInfo*> (object);
			qDebug () << InitSig
					<< "will try to unload loader for failed instance"
					<< (info ? info->GetUniqueID () : QByteArray { "<unknown>" });
			// Copied out first: ForgetObject removes the map entry, and the loader is still needed
			// for Unload.
			const auto loader = Obj2Loader_.value (object);
			// The object and what it adapts go with the library: nothing may
			// refer to them from now on.
			adaptedGone = ForgetObject (object).size () > 1 || adaptedGone;
			// Settings writes still queued may need the plug-in's code, so they run before the
			// library goes.
			Util::BaseSettingsManager::FlushAllPendingWrites ();
			qDebug () << (loader->Unload () ? "true" : "false");
		}

		// Whatever depended on an adapted object that went has to go as well.
		if (adaptedGone)
			PluginTreeBuilder_->Calculate ();
	}

	// Brings the plug-ins up in a fixed sequence: load, order, first stage, connections and
	// shortcuts, passing plug-ins to their hosts, second stage, tab menu. InitStage_ marks the
	// progress, and each step relies on the ones before it.
	void PluginManager::Init (bool safeMode)
	{
		DefaultPluginIcon_ = QIcon { "vnicons:/resources/images/defaultpluginicon.svg" };

		LoadPlugins ();
		CollectInstances ();

		// The objects have been constructed by now and stay in Loaders_ and Obj2Loader_, where
		// Release finds and destroys them. Only the core object added next is initialised.
		if (safeMode)
			Plugins_.clear ();

		Plugins_.prepend (Core_.GetCoreObject ());

		PluginTreeBuilder_->AppendPlugins (Plugins_);
		PluginTreeBuilder_->Calculate ();

		// Lookups made before the plug-ins existed must not stick.
		SortedValid_ = false;
		SortedPlugins_.clear ();
		PluginID2Object_.clear ();

		UnloadUnordered (PluginTreeBuilder_->GetOrderedPlugins ());
		// Read again, since UnloadUnordered may have recalculated the tree.
		auto order = PluginTreeBuilder_->GetOrderedPlugins ();

		// The bars stay until the plug-ins are released: the splash screen
		// repaints while a destroyed item is still on its list otherwise.
		const auto first = std::make_shared<PluginLoadProcess> (tr ("Plugins initialization: first stage..."),
				order.size ());
		const auto second = std::make_shared<PluginLoadProcess> (tr ("Plugins initialization: second stage..."),
				order.size ());
		const auto app = qobject_cast<Application*> (QCoreApplication::instance ());
		if (const auto splash = app ? dynamic_cast<SplashScreen*> (app->GetSplashScreen ()) : nullptr)
		{
			splash->RegisterLoadProcess (first.get ());
			splash->RegisterLoadProcess (second.get ());
		}
		LoadProcesses_ = { first, second };

		const auto& failed = FirstInitPlugins (first.get ());

		SetInitStage (FirstDone);

		// Plug-ins that failed the first stage, and those that needed them, are no longer in this
		// order, so the steps below do not touch them.
		order = PluginTreeBuilder_->GetOrderedPlugins ();

		for (const auto object : order)
			Core_.SetupConnections (object);

		const auto shortcuts = Core_.GetShortcutManager ();
		for (const auto object : GetAllPlugins ())
			if (qobject_cast<IHaveShortcuts*> (object))
				shortcuts->AddObject (object);

		// The list was returned by value, so this loop keeps its own copy whatever the plug-ins do
		// in AddPlugin.
		const auto& all = GetAllPlugins ();
		for (const auto host : all)
		{
			const auto ready = qobject_cast<IPluginReady*> (host);
			if (!ready)
				continue;

			const auto& expected = ready->GetExpectedPluginClasses ();
			for (const auto sub : all)
				if (qobject_cast<IPlugin2*> (sub) && GetClasses (sub).intersects (expected))
					ready->AddPlugin (sub);
		}

		// The bar was sized before the first stage. If 10 plug-ins were ordered and one failure
		// took a dependant with it, the maximum drops to 8.
		second->SetMax (order.size ());
		emit second->changed ();
		for (const auto object : order)
		{
			const auto info = qobject_cast<IInfo*> (object);
			second->Increment ();
			emit loadProgress (tr ("Initializing %1: stage two...").arg (info->GetName ()));
			try
			{
				// An exception here is only logged: the plug-in has passed its first stage, stays
				// in the order and gets its Release at the end.
				info->SecondInit ();
			}
			catch (const std::exception& e)
			{
				qWarning () << InitSig
						<< "while initializing"
						<< object
						<< "got"
						<< e.what ();
			}
			catch (...)
			{
				qWarning () << InitSig
						<< "while initializing"
						<< object
						<< "caught unknown exception";
			}
		}

		SetInitStage (SecondDone);

		for (const auto object : GetAllPlugins ())
			Core_.AddToNewTabMenu (object);

		SetInitStage (Complete);

		// Left until last, so the failed plug-ins keep their loaders and library paths throughout
		// the stages above.
		UnloadFailed (failed);

		// The names and descriptions this start recorded are written after the main window.
		QTimer::singleShot (1000, this, [this] { LoadList_->Sync (); });
	}

	// Runs the first stage over the order and starts again with a new order after each failure.
	// Each round takes the failed object out of the tree, so the loop ends. Returns the objects
	// that threw, not the dependants that dropped out with them.
	QObjectList PluginManager::FirstInitPlugins (PluginLoadProcess *process)
	{
		auto order = PluginTreeBuilder_->GetOrderedPlugins ();
		QObjectList done;
		QObjectList failed;

		while (const auto object = TryFirstInit (order, process))
		{
			SortedValid_ = false;
			failed << object;

			// With the order A, B, C, D and B throwing, A is done. If D needs B, the new order is
			// A, C; without A only C is left to run, and the maximum becomes 1 + 1 = 2. Without
			// this list A would be initialised twice.
			done += order.mid (0, order.indexOf (object));

			PluginTreeBuilder_->RemovePlugin (object);
			qDebug () << object << "failed to initialize, recalculating dep tree...";
			PluginTreeBuilder_->Calculate ();

			order = PluginTreeBuilder_->GetOrderedPlugins ();
			for (const auto object : done)
				order.removeAll (object);

			process->SetMax (done.size () + order.size ());
			emit process->changed ();
		}

		return failed;
	}

	// Initialises the plug-ins in turn and returns the first one that throws, leaving those after
	// it untouched; null means that all went through.
	QObject* PluginManager::TryFirstInit (QObjectList plugins, PluginLoadProcess *process)
	{
		for (const auto object : plugins)
			try
			{
				const auto info = qobject_cast<IInfo*> (object);
				qDebug () << "Initializing" << info->GetName ();
				emit loadProgress (tr ("Initializing %1: stage one...").arg (info->GetName ()));

				info->Init (Core_.MakeProxy ());

				// Only plug-ins with a library of their own advance the bar. The description is
				// stored again because it may differ after Init from the one LoadPlugins recorded.
				const auto& path = GetPluginLibraryPath (object);
				if (!path.isEmpty ())
				{
					LoadList_->SetInfo (path, info->GetInfo ());
					process->Increment ();
				}
			}
			catch (const std::exception& e)
			{
				qWarning () << TryFirstInitSig
						<< "while initializing"
						<< object
						<< "got"
						<< e.what ();
				return object;
			}
			catch (...)
			{
				qWarning () << TryFirstInitSig
						<< "while initializing"
						<< object
						<< "caught unknown exception";
				return object;
			}

		return nullptr;
	}

	void PluginManager::UnloadFailed (const QObjectList& failed)
	{
		for (const auto object : failed)
		{
			const auto loader = Obj2Loader_.value (object);
			// An adapted or static object has no loader of its own, so there is no library to keep
			// for it.
			if (!loader)
				continue;

			// A plug-in whose Init threw may have left references to its code
			// or objects behind (connections, proxies, registrations), so its
			// library stays in memory; the object no longer takes part, and its
			// row and path show it as a plug-in that failed. Release () lets it
			// drop what it made and destroys it.
			qDebug () << VELNOR_FUNC_INFO
					<< "keeping the library of the failed plug-in loaded:"
					<< object;
			ForgetObject (object);
			// Out of Loaders_, its row no longer hands out the object and is drawn as disabled;
			// Failed_ keeps the pair for Release.
			Loaders_.removeAll (loader);
			Failed_.append ({ object, loader });
		}
	}

	// Takes an object made elsewhere through both stages at once. It is not added to Plugins_ or
	// to the tree, so Release does not reach it and ReleasePlugin is its counterpart. Exceptions
	// are logged and passed on, so pluginInjected is emitted only when every step went through.
	void PluginManager::InjectPlugin (QObject *object)
	{
		try
		{
			const auto info = qobject_cast<IInfo*> (object);
			if (!info)
				throw std::runtime_error { "the object does not implement IInfo" };

			info->Init (Core_.MakeProxy ());

			Core_.SetupConnections (object);
			info->SecondInit ();
			Core_.AddToNewTabMenu (object);

			if (const auto plugin2 = qobject_cast<IPlugin2*> (object))
			{
				const auto& classes = plugin2->GetPluginClasses ();
				// In contrast to Init, the hosts get the object after its second stage.
				for (const auto host : GetAllPlugins ())
					if (const auto ready = qobject_cast<IPluginReady*> (host))
						if (ready->GetExpectedPluginClasses ().intersects (classes))
							ready->AddPlugin (object);
			}
		}
		catch (const std::exception& e)
		{
			qWarning () << InjectSig
					<< "failed to init the object with"
					<< e.what ()
					<< "for"
					<< object;
			throw;
		}
		catch (...)
		{
			qWarning () << InjectSig
					<< "failed to init"
					<< object;
			throw;
		}

		emit pluginInjected (object);
	}

	// Only calls the object's Release; the object is not destroyed, and the manager's lists and
	// tree stay as they are.
	void PluginManager::ReleasePlugin (QObject *object)
	{
		const auto info = qobject_cast<IInfo*> (object);
		if (!info)
		{
			qWarning () << ReleasePluginSig
					<< "unable to cast"
					<< object
					<< "to IInfo";
			return;
		}

		try
		{
			qDebug () << "Releasing" << info->GetName ();
			info->Release ();
		}
		catch (const std::exception& e)
		{
			qWarning () << ReleasePluginSig
					<< "failed to release the unloading object with"
					<< e.what ()
					<< "for"
					<< object;
			throw;
		}
		catch (...)
		{
			qWarning () << ReleasePluginSig
					<< "failed to release the unloading object"
					<< object;
		}
	}

	// The handler gets the objects whose Release succeeded, in the order they were released and
	// while they still exist.
	void PluginManager::SetReleasedHandler (std::function<void (const QObjectList&)> handler)
	{
		ReleasedHandler_ = std::move (handler);
	}

	// Shuts down in passes over all plug-ins: Release for each, then the destruction of the
	// objects, then the queued settings writes, then the unloading. Merging passes would let one
	// plug-in's code go while another can still call it.
	void PluginManager::Release ()
	{
		// The checks must be done with the loaders before they go.
		if (LibraryChecks_.valid ())
			LibraryChecks_.wait ();

		auto order = PluginTreeBuilder_ ? PluginTreeBuilder_->GetOrderedPlugins () : QObjectList {};
		// Reversed, so that a plug-in is released before those it depends on.
		std::reverse (order.begin (), order.end ());

		// Gives true only when the object's Release ran to its end; that decides whether its
		// library is unloaded later.
		const auto release = [] (QObject *object)
		{
			const auto info = qobject_cast<IInfo*> (object);
			if (!info)
			{
				qWarning () << ReleaseSig
						<< "unable to cast"
						<< object
						<< "to IInfo";
				return false;
			}

			try
			{
				qDebug () << "Releasing" << info->GetName ();
				info->Release ();
				return true;
			}
			catch (const std::exception& e)
			{
				qWarning () << ReleaseSig
						<< object
						<< e.what ();
			}
			catch (...)
			{
				qWarning () << ReleaseSig
						<< "unknown release error for"
						<< object;
			}
			return false;
		};

		// The plug-ins whose first stage failed go first: nothing that is initialised
		// depends on them, and they may use what others gave them in their Init.
		for (auto it = Failed_.crbegin (); it != Failed_.crend (); ++it)
			if (it->first)
				release (it->first);

		// Every plug-in is released while every library is still there: one
		// released later may hold objects that an earlier one's code made.
		QObjectList released;
		for (const auto object : order)
			if (release (object))
				released << object;

		// What the core keeps of theirs (tab pages) goes after their Release, while their code is there.
		if (ReleasedHandler_)
			ReleasedHandler_ (released);

		// Then the objects go, adapted ones with their roots, still before any unload:
		// first those that take no part (their first stage failed, or that of a plug-in
		// they need; safe mode; duplicates), which nothing depends on. Qt's own clean-up
		// at exit would destroy them only after main () and the program's static data.
		auto idle = AvailableLoaders_ + Loaders_;
		// Needed with explicit paths: AvailableLoaders_ is empty then, and UnloadFailed has taken
		// these loaders out of Loaders_. Otherwise a loader may be in the list twice, which
		// DestroyInstance allows for, as it acts only if an object was made.
		for (const auto& failed : Failed_)
			idle << failed.second;
		// What stays in the list includes plug-ins whose Release threw: their objects are
		// destroyed below, but their libraries are not unloaded.
		for (const auto object : released)
			idle.removeAll (Obj2Loader_.value (object));
		// keys () returns a separate list, so ForgetObject can remove entries from the map during
		// the loop.
		for (const auto object : Obj2Loader_.keys ())
			if (idle.contains (Obj2Loader_.value (object)))
				ForgetObject (object);
		for (const auto& loader : idle)
		{
			try
			{
				loader->DestroyInstance ();
			}
			catch (...)
			{
				qWarning () << ReleaseSig
						<< "unknown release error for"
						<< loader->GetFileName ();
			}
		}
		Failed_.clear ();

		QList<Loaders::IPluginLoader_ptr> unloading;
		for (const auto object : released)
		{
			// An adapted object has no loader and is skipped; it is forgotten together with its
			// root.
			const auto loader = Obj2Loader_.value (object);
			if (!loader)
				continue;

			ForgetObject (object);
			try
			{
				loader->DestroyInstance ();
			}
			catch (...)
			{
				qWarning () << ReleaseSig
						<< "unknown release error for"
						<< object;
			}
			// Added even if the destruction threw, so the library is still unloaded below.
			unloading << loader;
		}

		// Writes of the plug-ins' settings still queued run while their code is there.
		Util::BaseSettingsManager::FlushAllPendingWrites ();

		for (const auto& loader : unloading)
		{
			qDebug () << "Unloading" << loader->GetFileName ();
			loader->Unload ();
		}

		LoadProcesses_.clear ();

		qDebug () << ReleaseSig << "destroying loaders...";
		// The lookups test for the missing builder and give empty lists from now on, and a second
		// Release finds nothing in the order.
		PluginTreeBuilder_.reset ();
		AvailableLoaders_.clear ();
		Obj2Loader_.clear ();
		Adapted_.clear ();
		Plugins_.clear ();
		Loaders_.clear ();
		SortedPlugins_.clear ();
		PluginID2Object_.clear ();
		qDebug () << ReleaseSig << "done!";
	}
}
