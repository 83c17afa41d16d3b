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
	 * Candidates are chosen and served by the core's routing rules
	 * (EntityRouting::FindReceivers and Deliver). There is no dialog and no external
	 * fallback. Before the first initialisation stage the calls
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
		QList<QObject*> GetCandidates (const Entity& entity);
	};
}
