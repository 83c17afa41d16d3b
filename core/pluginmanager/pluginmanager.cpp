#include "pluginmanager/pluginmanager.h"
#include <optional>
#include <stdexcept>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPalette>
#include <QSettings>
#include <QtConcurrentMap>
#include <QtDebug>
#include <interfaces/iinfo.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ihaveshortcuts.h>
#include <interfaces/iplugin2.h>
#include <interfaces/ipluginready.h>
#include <interfaces/ipluginadaptor.h>
#include <xsd/basesettingsmanager.h>
#include "core.h"
#include "plugins/coreproxy.h"
#include "plugins/coreinstanceobject.h"
#include "windows/settingstab.h"
#include "shell/loadprogressreporter.h"
#include "shell/splashscreen.h"
#include "shell/application.h"
#include "shortcuts/shortcutmanager.h"
#include "pluginmanager/checks.h"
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

		std::shared_ptr<QSettings> OpenLoadList ()
		{
			return std::make_shared<QSettings> (QCoreApplication::organizationName (),
					QCoreApplication::applicationName () + "-pg");
		}

		QSet<QByteArray> GetExpected (QObject *object)
		{
			if (const auto ready = qobject_cast<IPluginReady*> (object))
				return ready->GetExpectedPluginClasses ();
			return {};
		}

		QSet<QByteArray> GetClasses (QObject *object)
		{
			if (const auto plugin2 = qobject_cast<IPlugin2*> (object))
				return plugin2->GetPluginClasses ();
			return {};
		}

		using Check_f = void (*) (Loaders::IPluginLoader_ptr);

		/** Runs the library checks on one loader; the result is the message
		 * of the first failing check.
		 */
		struct CheckRunner
		{
			using result_type = std::optional<QString>;

			QList<Check_f> Checks_;
			bool DumpChecks_;

			/** Loaders of one file share Qt's library record, which is not
			 * safe to load from two threads at once: one lock per file.
			 */
			QHash<QString, std::shared_ptr<QMutex>> FileLocks_;

			std::optional<QString> operator() (const Loaders::IPluginLoader_ptr& loader) const
			{
				const auto lock = FileLocks_.value (loader->GetFileName ());
				std::optional<QMutexLocker> locker;
				if (lock)
					locker.emplace (lock.get ());

				QElapsedTimer timer;
				if (DumpChecks_)
				{
					timer.start ();
					qDebug () << loader->GetFileName () << ": beginning checks";
				}

				for (const auto check : Checks_)
					try
					{
						check (loader);
					}
					catch (const Checks::Fail& fail)
					{
						return fail.Message_;
					}

				if (DumpChecks_)
					qDebug () << loader->GetFileName ()
							<< ": done checks in"
							<< timer.elapsed ()
							<< "ms";
				return {};
			}
		};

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

	void PluginManager::PluginLoadProcess::SetMax (int max)
	{
		Max_ = max;
	}

	void PluginManager::PluginLoadProcess::ReportValue (int value)
	{
		Value_ = value;
		emit changed ();
	}

	PluginManager::PluginManager (const QStringList& explicitPaths, QObject *parent, bool multiprocess)
	: QAbstractItemModel { parent }
	, Multiprocess_ { multiprocess }
	, Headers_ { tr ("Name"), tr ("Description") }
	, PluginTreeBuilder_ { std::make_shared<PluginTreeBuilder> () }
	{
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

	PluginManager::~PluginManager () = default;

	QStringList PluginManager::FindPluginsPaths () const
	{
		const QDir dir { QCoreApplication::applicationDirPath () + "/plugins/bin" };
		if (!dir.exists ())
			return {};

		QStringList result;
		const auto& infos = dir.entryInfoList ({ "*velnor_*.so" },
				QDir::Files,
				QDir::Name | QDir::IgnoreCase);
		for (const auto& info : infos)
			result << info.canonicalFilePath ();
		return result;
	}

	void PluginManager::CreateLoaders (const QStringList& paths)
	{
		const auto settings = OpenLoadList ();
		settings->beginGroup ("Plugins");
		for (const auto& path : paths)
		{
			const auto& canonical = QFileInfo { path }.canonicalFilePath ();
			settings->beginGroup (canonical);
			const auto loader = std::make_shared<Loaders::SOPluginLoader> (canonical);
			if (settings->value ("AllowLoad", true).toBool ())
				Loaders_ << loader;
			AvailableLoaders_ << loader;
			settings->endGroup ();
		}
		settings->endGroup ();
	}

	void PluginManager::LoadPlugins ()
	{
		const auto settings = OpenLoadList ();
		settings->beginGroup ("Plugins");

		QHash<QString, std::shared_ptr<QMutex>> fileLocks;
		for (const auto& loader : Loaders_)
		{
			auto& lock = fileLocks [loader->GetFileName ()];
			if (!lock)
				lock = std::make_shared<QMutex> ();
		}

		const CheckRunner runner
		{
			{ &Checks::IsFile, &Checks::TryLoad, &Checks::APILevel },
			qgetenv ("VN_DUMP_SOCHECKS") == "1",
			fileLocks
		};

		QList<std::optional<QString>> results;
		if (Multiprocess_)
			for (const auto& loader : Loaders_)
				results << runner (loader);
		else
			results = QtConcurrent::blockingMapped<QList<std::optional<QString>>> (Loaders_, runner);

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

			const bool isDuplicate = id2file.contains (id);
			if (isDuplicate)
				PluginLoadErrors_ << tr ("Plugin with ID %1 is already loaded from %2; aborting load from %3.")
						.arg (QString::fromUtf8 (id))
						.arg (id2file.value (id))
						.arg (file);
			else
				id2file [id] = file;

			settings->beginGroup (file);
			settings->setValue ("Name", info->GetName ());
			settings->setValue ("Info", info->GetInfo ());
			settings->endGroup ();

			if (isDuplicate)
				it = Loaders_.erase (it);
			else
				++it;
		}

		settings->endGroup ();
	}

	void PluginManager::SetAllPlugins (Qt::CheckState state)
	{
		const auto settings = OpenLoadList ();
		settings->beginGroup ("Plugins");
		for (int row = 0; row < AvailableLoaders_.size (); ++row)
		{
			settings->beginGroup (AvailableLoaders_.at (row)->GetFileName ());
			settings->setValue ("AllowLoad", state == Qt::Checked);
			settings->endGroup ();

			const auto& idx = index (row, 0);
			emit dataChanged (idx, idx);
		}
		settings->endGroup ();
	}

	const QStringList& PluginManager::GetPluginLoadErrors () const
	{
		return PluginLoadErrors_;
	}

	QList<Loaders::IPluginLoader_ptr> PluginManager::GetAllAvailable () const
	{
		return AvailableLoaders_;
	}

	void PluginManager::AddStaticPlugins (const QObjectList& objects)
	{
		StaticPlugins_ += objects;
	}

	Loaders::IPluginLoader_ptr PluginManager::GetRowLoader (int row) const
	{
		return AvailableLoaders_.value (row);
	}

	QObject* PluginManager::GetRowInstance (const Loaders::IPluginLoader_ptr& loader) const
	{
		// A library that failed its checks may be loaded, but its object must
		// never be constructed from here.
		if (!loader || !loader->IsLoaded () || !Loaders_.contains (loader))
			return nullptr;
		return loader->Instance ();
	}

	QModelIndex PluginManager::index (int row, int column, const QModelIndex&) const
	{
		return createIndex (row, column);
	}

	QModelIndex PluginManager::parent (const QModelIndex&) const
	{
		return {};
	}

	int PluginManager::rowCount (const QModelIndex& parent) const
	{
		return parent.isValid () ? 0 : AvailableLoaders_.size ();
	}

	int PluginManager::columnCount (const QModelIndex&) const
	{
		return Headers_.size () + 1;
	}

	QVariant PluginManager::headerData (int section, Qt::Orientation orientation, int role) const
	{
		if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
			return {};
		return Headers_.value (section);
	}

	Qt::ItemFlags PluginManager::flags (const QModelIndex& index) const
	{
		const Qt::ItemFlags common = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
		switch (index.column ())
		{
		case 0:
			return common | Qt::ItemIsUserCheckable;
		case 2:
		{
			const auto instance = GetRowInstance (GetRowLoader (index.row ()));
			if (qobject_cast<IHaveSettings*> (instance))
				return common | Qt::ItemIsEditable;
			return common;
		}
		default:
			return common;
		}
	}

	QVariant PluginManager::data (const QModelIndex& index, int role) const
	{
		if (index.row () < 0 || index.column () < 0 || !index.model () ||
				index.row () >= AvailableLoaders_.size ())
			return {};

		const auto& loader = AvailableLoaders_.at (index.row ());
		const auto instance = GetRowInstance (loader);
		const bool loaded = instance;
		const auto info = qobject_cast<IInfo*> (instance);

		switch (role)
		{
		case PluginObjectRole:
			return instance ? QVariant::fromValue<QObject*> (instance) : QVariant {};
		case PluginIDRole:
			return info ? QVariant { info->GetUniqueID () } : QVariant {};
		case PluginFilenameRole:
			return loader->GetFileName ();
		default:
			break;
		}

		const auto readList = [&loader] (const QString& key, const QVariant& def = {})
		{
			const auto settings = OpenLoadList ();
			settings->beginGroup ("Plugins");
			settings->beginGroup (loader->GetFileName ());
			return settings->value (key, def);
		};

		const auto foreground = [loaded]
		{
			return QApplication::palette ().brush (loaded ? QPalette::Active : QPalette::Disabled,
					QPalette::WindowText);
		};

		switch (index.column ())
		{
		case 0:
			switch (role)
			{
			case Qt::DisplayRole:
				return readList ("Name");
			case Qt::DecorationRole:
			{
				const auto& icon = info ? info->GetIcon () : QIcon {};
				return icon.isNull () ? DefaultPluginIcon_ : icon;
			}
			case Qt::ForegroundRole:
				return foreground ();
			case Qt::CheckStateRole:
				return readList ("AllowLoad", true).toBool () ? Qt::Checked : Qt::Unchecked;
			default:
				return {};
			}
		case 1:
			switch (role)
			{
			case Qt::DisplayRole:
				return readList ("Info");
			case Qt::ForegroundRole:
				return foreground ();
			default:
				return {};
			}
		case 2:
			if (role == Qt::SizeHintRole)
				return QSize { 32, 32 };
			return {};
		default:
			return {};
		}
	}

	bool PluginManager::setData (const QModelIndex& index, const QVariant& value, int role)
	{
		if (index.column () != 0 || role != Qt::CheckStateRole)
			return false;

		const auto loader = GetRowLoader (index.row ());
		if (!loader)
			return false;

		const bool enable = value.toInt () != Qt::Unchecked;

		const auto settings = OpenLoadList ();
		settings->beginGroup ("Plugins");

		if (!enable && Loaders_.contains (loader))
		{
			const auto object = loader->Instance ();

			PluginTreeBuilder builder;
			builder.AppendPlugins (Plugins_);
			builder.Calculate ();
			const auto& beforeList = builder.GetOrderedPlugins ();
			auto dependants = QSet<QObject*> { beforeList.begin (), beforeList.end () };

			builder.RemovePlugin (object);
			builder.Calculate ();
			for (const auto remaining : builder.GetOrderedPlugins ())
				dependants.remove (remaining);
			dependants.remove (object);

			if (!dependants.isEmpty ())
			{
				QStringList lines;
				for (const auto dependant : dependants)
				{
					const auto info = qobject_cast<IInfo*> (dependant);
					lines << info->GetName () + " (" + info->GetInfo () + ")";
				}

				const auto& text = tr ("The following plugins would also be disabled as the result:") +
						"<ul><li>" + lines.join ("</li><li>") + "</li></ul>" +
						tr ("Are you sure you want to disable this one?");
				if (QMessageBox::question (nullptr,
							"Velnor",
							text,
							QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
					return false;

				for (const auto dependant : dependants)
				{
					const auto depLoader = Obj2Loader_.value (dependant);
					if (!depLoader)
						continue;

					settings->beginGroup (depLoader->GetFileName ());
					settings->setValue ("AllowLoad", false);
					settings->endGroup ();

					const auto& depIndex = this->index (AvailableLoaders_.indexOf (depLoader), 0);
					emit dataChanged (depIndex, depIndex);
				}
			}
		}

		settings->beginGroup (loader->GetFileName ());
		settings->setValue ("AllowLoad", enable);
		settings->endGroup ();

		emit dataChanged (index, index);
		return true;
	}

	QObjectList PluginManager::GetAllPlugins ()
	{
		if (!SortedValid_)
		{
			SortedValid_ = true;
			SortedPlugins_ = PluginTreeBuilder_ ? PluginTreeBuilder_->GetOrderedPlugins () : QObjectList {};
			std::stable_sort (SortedPlugins_.begin (), SortedPlugins_.end (),
					[] (QObject *left, QObject *right)
					{
						return qobject_cast<IInfo*> (left)->GetName () <
								qobject_cast<IInfo*> (right)->GetName ();
					});
		}
		return SortedPlugins_;
	}

	QObject* PluginManager::GetPluginByID (const QByteArray& id)
	{
		if (!PluginID2Object_.contains (id))
		{
			QObject *found = nullptr;
			for (const auto object : GetAllPlugins ())
				if (qobject_cast<IInfo*> (object)->GetUniqueID () == id)
				{
					found = object;
					break;
				}
			PluginID2Object_ [id] = found;
		}
		return PluginID2Object_.value (id);
	}

	QString PluginManager::GetPluginLibraryPath (const QObject *object) const
	{
		// An unloaded loader has no instance: null would match it.
		if (!object)
			return {};

		for (const auto& loader : Loaders_)
			if (loader->Instance () == object)
				return loader->GetFileName ();
		return {};
	}

	QObject* PluginManager::GetQObject ()
	{
		return this;
	}

	void PluginManager::OpenSettings (QObject *plugin)
	{
		const auto coreObj = Core::Instance ().GetCoreInstanceObject ();
		coreObj->GetSettingsTab ()->showSettingsFor (plugin);
		coreObj->TabOpenRequested (coreObj->GetSettingsTab ()->GetTabClassInfo ().TabClass_);
	}

	ILoadProgressReporter_ptr PluginManager::CreateLoadProgressReporter ()
	{
		return std::make_shared<LoadProgressReporter> ();
	}

	QObjectList PluginManager::GetPluginsExpecting (const QByteArray& pluginClass)
	{
		QObjectList result;
		for (const auto object : GetAllPlugins ())
			if (GetExpected (object).contains (pluginClass))
				result << object;
		return result;
	}

	QObjectList PluginManager::FindParentPlugins (const QSet<QByteArray>& pluginClasses)
	{
		QObjectList result;
		for (const auto& pluginClass : pluginClasses)
			for (const auto object : GetPluginsExpecting (pluginClass))
				if (!result.contains (object))
					result << object;
		return result;
	}

	QList<QObjectList::iterator> PluginManager::FindProviders (const QString& feature)
	{
		QList<QObjectList::iterator> result;
		for (auto it = Plugins_.begin (); it != Plugins_.end (); ++it)
			try
			{
				const auto info = qobject_cast<IInfo*> (*it);
				if (info && info->GetProvidedFeatures ().contains (feature))
					result << it;
			}
			catch (const std::exception& e)
			{
				qWarning () << "QList<QList<QObject*>::iterator> Velnor::PluginManager::FindProviders(const QString&)"
						<< "failed to get providers with"
						<< e.what ()
						<< *it;
			}
		return result;
	}

	QList<QObjectList::iterator> PluginManager::FindProviders (const QSet<QByteArray>& pluginClasses)
	{
		QList<QObjectList::iterator> result;
		for (auto it = Plugins_.begin (); it != Plugins_.end (); ++it)
		{
			const auto plugin2 = qobject_cast<IPlugin2*> (*it);
			if (!plugin2)
				continue;

			const auto& classes = plugin2->GetPluginClasses ();
			if (const auto info = qobject_cast<IInfo*> (*it))
				qDebug () << Q_FUNC_INFO << info->GetName () << classes;
			if (classes.intersects (pluginClasses))
				result << it;
		}
		return result;
	}

	QString PluginManager::Name (int position) const
	{
		const auto info = qobject_cast<IInfo*> (Plugins_.value (position));
		return info ? info->GetName () : QString {};
	}

	QString PluginManager::Info (int position) const
	{
		const auto info = qobject_cast<IInfo*> (Plugins_.value (position));
		return info ? info->GetInfo () : QString {};
	}

	int PluginManager::GetSize () const
	{
		return AvailableLoaders_.size ();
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

	void PluginManager::ForgetObject (QObject *object)
	{
		Plugins_.removeAll (object);
		Obj2Loader_.remove (object);
		SortedPlugins_.removeAll (object);
		for (auto it = PluginID2Object_.begin (); it != PluginID2Object_.end (); ++it)
			if (*it == object)
				*it = nullptr;
		if (PluginTreeBuilder_)
			PluginTreeBuilder_->RemovePlugin (object);
	}

	void PluginManager::CollectInstances ()
	{
		for (const auto& loader : Loaders_)
		{
			const auto instance = loader->Instance ();
			Plugins_ << instance;
			Obj2Loader_ [instance] = loader;

			if (const auto adaptor = qobject_cast<IPluginAdaptor*> (instance))
				Plugins_ += adaptor->GetPlugins ();
		}

		Plugins_ += StaticPlugins_;
	}

	void PluginManager::Init (bool safeMode)
	{
		DefaultPluginIcon_ = QIcon { "vnicons:/resources/images/defaultpluginicon.svg" };

		LoadPlugins ();
		CollectInstances ();

		if (safeMode)
			Plugins_.clear ();

		Plugins_.prepend (Core::Instance ().GetCoreInstanceObject ());

		PluginTreeBuilder_->AppendPlugins (Plugins_);
		PluginTreeBuilder_->Calculate ();
		auto order = PluginTreeBuilder_->GetOrderedPlugins ();

		// Lookups made before the plug-ins existed must not stick.
		SortedValid_ = false;
		SortedPlugins_.clear ();
		PluginID2Object_.clear ();

		for (const auto object : QObjectList { Plugins_ })
		{
			if (order.contains (object) || !Obj2Loader_.contains (object))
				continue;

			const auto info = qobject_cast<IInfo*> (object);
			qDebug () << InitSig
					<< "will try to unload loader for failed instance"
					<< (info ? info->GetUniqueID () : QByteArray { "<unknown>" });
			const auto loader = Obj2Loader_.value (object);
			// The object goes with its library: nothing may refer to it from now on.
			ForgetObject (object);
			Util::BaseSettingsManager::FlushAllPendingWrites ();
			qDebug () << (loader->Unload () ? "true" : "false");
		}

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

		order = PluginTreeBuilder_->GetOrderedPlugins ();

		auto& core = Core::Instance ();
		for (const auto object : order)
			core.SetupConnections (object);

		const auto shortcuts = core.GetCoreInstanceObject ()->GetShortcutManager ();
		for (const auto object : GetAllPlugins ())
			if (qobject_cast<IHaveShortcuts*> (object))
				shortcuts->AddObject (object);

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

		second->SetMax (order.size ());
		emit second->changed ();
		for (const auto object : order)
		{
			const auto info = qobject_cast<IInfo*> (object);
			second->Increment ();
			emit loadProgress (tr ("Initializing %1: stage two...").arg (info->GetName ()));
			try
			{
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
			core.AddToNewTabMenu (object);

		SetInitStage (Complete);

		UnloadFailed (failed);
	}

	QObjectList PluginManager::FirstInitPlugins (PluginLoadProcess *process)
	{
		auto order = PluginTreeBuilder_->GetOrderedPlugins ();
		QObjectList done;
		QObjectList failed;

		while (const auto object = TryFirstInit (order, process))
		{
			SortedValid_ = false;
			failed << object;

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

	QObject* PluginManager::TryFirstInit (QObjectList plugins, PluginLoadProcess *process)
	{
		const auto settings = OpenLoadList ();
		settings->beginGroup ("Plugins");

		for (const auto object : plugins)
			try
			{
				const auto info = qobject_cast<IInfo*> (object);
				qDebug () << "Initializing" << info->GetName ();
				emit loadProgress (tr ("Initializing %1: stage one...").arg (info->GetName ()));

				info->Init (std::make_shared<CoreProxy> ());

				const auto& path = GetPluginLibraryPath (object);
				if (!path.isEmpty ())
				{
					settings->beginGroup (path);
					settings->setValue ("Info", info->GetInfo ());
					settings->endGroup ();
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
			if (!Obj2Loader_.contains (object))
				continue;

			// A plug-in whose Init threw may have left references to its code
			// or objects behind (connections, proxies, registrations), so its
			// library stays in memory; the object no longer takes part.
			qDebug () << Q_FUNC_INFO
					<< "keeping the library of the failed plug-in loaded:"
					<< object;
			ForgetObject (object);
		}
	}

	void PluginManager::InjectPlugin (QObject *object)
	{
		try
		{
			const auto info = qobject_cast<IInfo*> (object);
			if (!info)
				throw std::runtime_error { "the object does not implement IInfo" };

			info->Init (std::make_shared<CoreProxy> ());

			auto& core = Core::Instance ();
			core.SetupConnections (object);
			info->SecondInit ();
			core.AddToNewTabMenu (object);

			if (const auto plugin2 = qobject_cast<IPlugin2*> (object))
			{
				const auto& classes = plugin2->GetPluginClasses ();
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

	void PluginManager::Release ()
	{
		auto order = PluginTreeBuilder_ ? PluginTreeBuilder_->GetOrderedPlugins () : QObjectList {};
		std::reverse (order.begin (), order.end ());

		for (const auto object : order)
		{
			const auto info = qobject_cast<IInfo*> (object);
			if (!info)
			{
				qWarning () << ReleaseSig
						<< "unable to cast"
						<< object
						<< "to IInfo";
				continue;
			}

			try
			{
				qDebug () << "Releasing" << info->GetName ();
				info->Release ();

				if (const auto loader = Obj2Loader_.value (object))
				{
					qDebug () << "Unloading" << loader->GetFileName ();
					ForgetObject (object);
					// Writes of the plug-in's settings still queued run while its code is there.
					Util::BaseSettingsManager::FlushAllPendingWrites ();
					loader->Unload ();
				}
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
		}

		LoadProcesses_.clear ();

		qDebug () << ReleaseSig << "destroying loaders...";
		PluginTreeBuilder_.reset ();
		AvailableLoaders_.clear ();
		Obj2Loader_.clear ();
		Plugins_.clear ();
		Loaders_.clear ();
		SortedPlugins_.clear ();
		PluginID2Object_.clear ();
		qDebug () << ReleaseSig << "done!";
	}
}
