#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <QAbstractItemModel>
#include <QIcon>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/core/iloadprogressreporter.h>
#include "shell/loadprocessbase.h"
#include "pluginmanager/ipluginloader.h"

namespace Velnor
{
	class PluginTreeBuilder;
	class LoadList;
	class IPluginCore;

	/** The registry of plug-ins: finds, checks, orders, initialises and
	 * releases them, and is the plug-in list model of the settings.
	 */
	class PluginManager : public QAbstractItemModel
						, public IPluginsManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IPluginsManager)
	public:
		enum InitStage
		{
			NotStarted,
			FirstDone,
			SecondDone,
			Complete
		};
		Q_ENUM (InitStage)

		enum Roles
		{
			PluginObjectRole = Qt::UserRole + 100,
			PluginIDRole,
			PluginFilenameRole
		};

		/** A progress item of the initialisation stages.
		 */
		class PluginLoadProcess : public LoadProcessBase
		{
			const QString Title_;
			int Max_;
			int Value_ = 0;
		public:
			PluginLoadProcess (const QString& title, int max);

			QString GetTitle () const override;
			int GetMin () const override;
			int GetMax () const override;
			int GetValue () const override;
			void SetMax (int max);

			void ReportValue (int value) override;
		};
	private:
		IPluginCore& Core_;
		bool Multiprocess_ = false;
		std::unique_ptr<LoadList> LoadList_;
		QList<Loaders::IPluginLoader_ptr> Loaders_;
		QObjectList Plugins_;
		QMap<QObject*, Loaders::IPluginLoader_ptr> Obj2Loader_;
		/** The plug-ins whose first stage threw, in that order, with their loaders: they
		 * take part no more, but are released and destroyed with the others.
		 */
		QList<QPair<QPointer<QObject>, Loaders::IPluginLoader_ptr>> Failed_;
		// The objects an IPluginAdaptor root made available, by root.
		QMap<QObject*, QObjectList> Adapted_;
		QList<Loaders::IPluginLoader_ptr> AvailableLoaders_;
		QStringList Headers_;
		QIcon DefaultPluginIcon_;
		std::function<void (const QObjectList&)> ReleasedHandler_;
		QStringList PluginLoadErrors_;
		QMap<QByteArray, QObject*> PluginID2Object_;
		std::shared_ptr<PluginTreeBuilder> PluginTreeBuilder_;
		bool SortedValid_ = false;
		QObjectList SortedPlugins_;
		QObjectList StaticPlugins_;
		QList<std::shared_ptr<PluginLoadProcess>> LoadProcesses_;
		InitStage InitStage_ = NotStarted;
		// The library checks started ahead of Init, if they were.
		std::future<QList<std::optional<QString>>> LibraryChecks_;
	public:
		/** With explicit paths only those libraries are loaded (forced mode);
		 * multiprocess makes the library checks run one after another.
		 */
		PluginManager (IPluginCore& core, const QStringList& explicitPaths,
				QObject *parent, bool multiprocess = false);
		~PluginManager () override;

		// The plug-in list model.
		QModelIndex index (int row, int column, const QModelIndex& parent = {}) const override;
		QModelIndex parent (const QModelIndex& index) const override;
		int rowCount (const QModelIndex& parent = {}) const override;
		int columnCount (const QModelIndex& parent = {}) const override;
		QVariant data (const QModelIndex& index, int role = Qt::DisplayRole) const override;
		bool setData (const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
		QVariant headerData (int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
		Qt::ItemFlags flags (const QModelIndex& index) const override;

		// IPluginsManager.
		QObjectList GetAllPlugins () override;
		QObject* GetPluginByID (const QByteArray& id) override;
		QString GetPluginLibraryPath (const QObject *object) const override;
		void InjectPlugin (QObject *object) override;
		void ReleasePlugin (QObject *object) override;
		QObject* GetQObject () override;
		void OpenSettings (QObject *plugin) override;
		ILoadProgressReporter_ptr CreateLoadProgressReporter () override;

		/** Adds root objects linked into the program; before Init they take
		 * part like the objects of an IPluginAdaptor, without a library.
		 */
		void AddStaticPlugins (const QObjectList& objects);

		QStringList FindPluginsPaths () const;
		void CreateLoaders (const QStringList& paths);
		/** Runs the library checks of Init (loading the allowed libraries) on a
		 * thread of their own, so that the libraries load while the program
		 * builds its first window; Init then takes their results. Instances are
		 * still made by Init, on the thread of the manager.
		 */
		void StartLibraryChecks ();
		void LoadPlugins ();
		void SetAllPlugins (Qt::CheckState state);
		const QStringList& GetPluginLoadErrors () const;
		QList<Loaders::IPluginLoader_ptr> GetAllAvailable () const;

		void Init (bool safeMode);
		void Release ();

		/** Called by Release with the released plug-ins, before any of their objects or libraries goes. */
		void SetReleasedHandler (std::function<void (const QObjectList&)> handler);

		InitStage GetInitStage () const;
		void SetInitStage (InitStage stage);

		QObjectList FindParentPlugins (const QSet<QByteArray>& pluginClasses);
		QObjectList GetPluginsExpecting (const QByteArray& pluginClass);
		QList<QObjectList::iterator> FindProviders (const QString& feature);
		QList<QObjectList::iterator> FindProviders (const QSet<QByteArray>& pluginClasses);

		QString Name (int position) const;
		QString Info (int position) const;
		int GetSize () const;
	private:
		QList<std::optional<QString>> TakeLibraryChecks ();
		void CollectInstances ();
		QObjectList FirstInitPlugins (PluginLoadProcess *process);
		QObject* TryFirstInit (QObjectList plugins, PluginLoadProcess *process);
		void UnloadFailed (const QObjectList& failed);
		void UnloadUnordered (const QObjectList& order);
		/** Takes the object, and the objects it made available as an
		 * adaptor, out of every list; returns the objects taken.
		 */
		QObjectList ForgetObject (QObject *object);
		Loaders::IPluginLoader_ptr GetRowLoader (int row) const;
		QObject* GetRowInstance (const Loaders::IPluginLoader_ptr& loader) const;
	signals:
		void pluginInjected (QObject *object);
		void loadProgress (const QString& text);
		void initStageChanged (Velnor::PluginManager::InitStage stage);
	};
}

Q_DECLARE_METATYPE (Velnor::PluginManager::InitStage)
