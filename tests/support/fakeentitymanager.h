#pragma once

#include <QList>
#include <QObject>
#include <interfaces/structures.h>
#include <interfaces/core/ientitymanager.h>

namespace Velnor::TestSupport
{
	class FakePluginsManager;

	/** An entity manager over the plug-ins of a FakePluginsManager.
	 *
	 * Candidates are the IDownload plug-ins (unless HandleOnly) followed by
	 * the IEntityHandler plug-ins (unless DownloadOnly) that answer a
	 * positive priority, each kind grouped by ascending priority, with
	 * DropLower_ and "IgnorePlugins" applied. There is no dialog and no
	 * external fallback. Before the first initialisation stage the calls
	 * warn and refuse; HandleEntity () is recorded but not deferred.
	 */
	class FakeEntityManager : public QObject
							, public IEntityManager
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityManager)

		FakePluginsManager * const PM_;
	public:
		struct Call
		{
			Entity Entity_;
			QObject *Desired_;
		};

		/** Every HandleEntity () call, as received.
		 */
		QList<Call> HandleCalls_;

		/** Every DelegateEntity () call, with DownloadOnly already set.
		 */
		QList<Call> DelegateCalls_;

		/** When false, HandleEntity () only records and returns true.
		 */
		bool Dispatch_ = true;

		explicit FakeEntityManager (FakePluginsManager *pm, QObject *parent = nullptr);

		DelegationResult DelegateEntity (Entity entity, QObject *desired) override;
		bool HandleEntity (Entity entity, QObject *desired) override;
		bool CouldHandle (const Entity& entity) override;
		QList<QObject*> GetPossibleHandlers (const Entity& entity) override;
	private:
		/** Downloaders (unless HandleOnly), then handlers (unless DownloadOnly).
		 */
		QList<QObject*> GetCandidates (const Entity& entity);
		QList<QObject*> GetDownloaders (const Entity& entity);
		QList<QObject*> GetHandlers (const Entity& entity);
	};
}
