#pragma once

#include <memory>
#include <QObject>
#include <QList>
#include <QPair>
#include <QModelIndex>
#include <interfaces/structures.h>
#include "pluginmanager/iplugincore.h"

class QAbstractItemModel;
class QAction;

class QSettings;

namespace Velnor
{
	class PluginManager;
	class NetworkAccessManager;
	class StorageBackend;
	class LocalSocketHandler;
	class NewTabMenuManager;
	class CoreInstanceObject;
	class RootWindowsManager;
	class DockManager;
	class IShortcutProxy;
	class IconThemeEngine;
	class ColorThemeEngine;
	class TagsManager;
	class EntityManager;

	/** The core's central singleton: owns the long-lived managers, routes
	 * entities into the entity manager and tears everything down at quit.
	 */
	class Core : public QObject
			   , public IPluginCore
	{
		Q_OBJECT

		// Made before the plug-in manager starts loading libraries: it waits for Qt's network
		// configurations (their bearer plug-ins load on a warm-up thread), and the dynamic
		// loader takes one library at a time.
		std::shared_ptr<NetworkAccessManager> NetworkAccessManager_;
		PluginManager *PluginManager_ = nullptr;
		// One for the core and every proxy; it outlives the plug-in manager, which it watches.
		EntityManager *EntityManager_ = nullptr;
		std::shared_ptr<StorageBackend> StorageBackend_;
		std::shared_ptr<LocalSocketHandler> LocalSocketHandler_;
		std::shared_ptr<NewTabMenuManager> NewTabMenuManager_;
		// Before the core pseudo-plug-in, which uses them.
		std::unique_ptr<IconThemeEngine> IconThemeEngine_;
		std::unique_ptr<ColorThemeEngine> ColorThemeEngine_;
		std::unique_ptr<TagsManager> TagsManager_;
		std::shared_ptr<CoreInstanceObject> CoreInstanceObj_;
		std::shared_ptr<RootWindowsManager> RootWindowsManager_;
		DockManager *DockManager_ = nullptr;

		QList<Entity> QueuedEntities_;
		bool IsShuttingDown_ = false;

		Core ();
	public:
		~Core () override;

		Core (const Core&) = delete;
		Core& operator= (const Core&) = delete;

		static Core& Instance ();

		PluginManager* GetPluginManager () const;
		QAbstractItemModel* GetPluginsModel () const;
		NetworkAccessManager* GetNetworkAccessManager () const;
		StorageBackend* GetStorageBackend () const;
		NewTabMenuManager* GetNewTabMenuManager () const;
		CoreInstanceObject* GetCoreInstanceObject () const;
		EntityManager* GetEntityManager () const;
		RootWindowsManager* GetRootWindowsManager () const;
		DockManager* GetDockManager () const;
		IShortcutProxy* GetShortcutProxy () const;

		IconThemeEngine* GetIconThemeEngine () const;

		/** Made on first use: it takes the application palette as it is then.
		 */
		ColorThemeEngine* GetColorThemeEngine ();

		/** Made on first use.
		 */
		TagsManager* GetTagsManager ();

		bool IsShuttingDown () const;

		/** The core's part of the application's second start-up phase.
		 */
		void DelayedInit ();

		/** Shut-down, called once when the application quits.
		 */
		/** Releases the windows and the plug-ins at quit; the windows' state goes into the
		 * core's store object, committed by the caller.
		 */
		void Release (QSettings& store);

		/** As above, over a store object of its own, committed at the end. */
		void Release ();

		/** Connects a plug-in's entity signals and, for tab plug-ins, its tab
		 * signals to the root windows.
		 */
		void SetupConnections (QObject *plugin) override;
		void AddToNewTabMenu (QObject *plugin) override;
		QObject* GetCoreObject () const override;
		ICoreProxy_ptr MakeProxy () override;
		ShortcutManager* GetShortcutManager () const override;
		void OpenSettings (QObject *plugin) override;

		void TryToAddJob (const QString& what);

		/** Shows a notification entity that no plug-in took on the first main window;
		 * false when there is no window.
		 */
		bool ShowUnhandledNotification (const Entity& entity);

		QList<QList<QAction*>> CollectExportedActions () const;
		QModelIndex MapToSource (const QModelIndex& index) const;
		QObjectList GetSettingsHolders () const;
		QPair<qint64, qint64> GetSpeeds () const;
	public slots:
		void handleSettingClicked (const QString& name);
		bool handleGotEntity (Velnor::Entity entity, int *id = nullptr, QObject **provider = nullptr);
	private slots:
		void handleCouldHandle (const Velnor::Entity& entity, bool *could);
		void queueEntity (Velnor::Entity entity);
		void pullEntityQueue ();
		void handlePluginLoadErrors ();
	signals:
		void error (const QString& error);
	};
}
