#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <interfaces/core/ipluginsmanager.h>

namespace Velnor::TestSupport
{
	/** A plug-ins manager over the plug-ins a test adds.
	 *
	 * Like the core's: GetAllPlugins () sorts by IInfo name on its first call
	 * and returns that cached list afterwards (InvalidateCache () forgets it);
	 * GetPluginByID () remembers hits and misses. The initialisation stage
	 * starts as Complete; tests of early calls set NotStarted.
	 */
	class FakePluginsManager : public QObject
							 , public IPluginsManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IPluginsManager)
	public:
		enum class InitStage
		{
			NotStarted,
			FirstDone,
			SecondDone,
			Complete
		};
	private:
		QObjectList Plugins_;
		QObjectList Sorted_;
		bool SortedValid_ = false;
		QHash<QByteArray, QObject*> ID2Object_;
		QHash<const QObject*, QString> LibraryPaths_;
		InitStage Stage_ = InitStage::Complete;
	public:
		int GetAllPluginsCalls_ = 0;
		QObjectList Injected_;
		QObjectList Released_;
		QObjectList SettingsOpened_;
		QStringList LoadProcesses_;

		explicit FakePluginsManager (QObject *parent = nullptr);

		/** Adds a plug-in root object (not owned).
		 */
		void AddPlugin (QObject *plugin);
		void InvalidateCache ();
		void SetLibraryPath (const QObject *plugin, const QString& path);

		InitStage GetInitStage () const;
		bool IsFirstStageComplete () const;
		void SetInitStage (InitStage stage);

		QObjectList GetAllPlugins () override;
		QObject* GetPluginByID (const QByteArray& id) override;
		QString GetPluginLibraryPath (const QObject *object) const override;
		void InjectPlugin (QObject *object) override;
		void ReleasePlugin (QObject *object) override;
		QObject* GetQObject () override;
		void OpenSettings (QObject *plugin) override;
		ILoadProgressReporter_ptr CreateLoadProgressReporter () override;
	signals:
		void pluginInjected (QObject *object);
		void initStageChanged (int stage);
	};
}
