/*
 * Answers entity requests over the fake manager's plug-ins, leaving the choice of receivers and
 * the delivery to EntityRouting. Each request passes CheckFirstStage () before it is routed, and
 * an early one is refused with an empty or false result. A desired object becomes the sole
 * receiver and skips GetCandidates (); otherwise the candidates are looked up in the manager's
 * sorted plug-in list.
 */
#include "fakeentitymanager.h"
#include <util/util/signature.h>
#include <QtDebug>
#include <core/entities/entityrouting.h>
#include "fakepluginsmanager.h"

namespace Velnor::TestSupport
{
	namespace
	{
		/* Before the first initialisation stage: the core's pair of warnings
		 * (the caller's signature, the text and the payload, then the extras).
		 */
		bool CheckFirstStage (const FakePluginsManager *pm, const char *func, const char *text, const Entity& entity)
		{
			if (pm->IsFirstStageComplete ())
				return true;

			qWarning () << func
					<< text
					<< entity.Payload_;
			qWarning () << entity.Additional_;
			return false;
		}

		const char * const EarlyHandleText = "got an entity handle request before first init is complete:";
		const char * const EarlyQueryText = "called before first initialization stage is complete with";
	}

	FakeEntityManager::FakeEntityManager (FakePluginsManager *pm, QObject *parent)
	: QObject { parent }
	, PM_ { pm }
	{
	}

	IEntityManager::DelegationResult FakeEntityManager::DelegateEntity (Entity entity, QObject *desired)
	{
		if (!CheckFirstStage (PM_, VELNOR_FUNC_INFO, EarlyHandleText, entity))
			return {};

		// The entity is a by-value copy, so the flag reaches the record and the receivers but not
		// the caller's object.
		entity.Parameters_ |= DownloadOnly;
		DelegateCalls_.append ({ entity, desired });

		return EntityRouting::DeliverDownload (desired ? QObjectList { desired } : GetCandidates (entity), entity);
	}

	bool FakeEntityManager::HandleEntity (Entity entity, QObject *desired)
	{
		// Recorded ahead of the stage check, so a refused early call is listed too; DelegateEntity
		// () lists just the calls that pass it.
		HandleCalls_.append ({ entity, desired });

		if (!CheckFirstStage (PM_, VELNOR_FUNC_INFO, EarlyHandleText, entity))
			return false;

		// Tested after the stage check, so an early call returns false even with dispatching off.
		if (!Dispatch_)
			return true;

		return EntityRouting::Deliver (desired ? QObjectList { desired } : GetCandidates (entity), entity);
	}

	bool FakeEntityManager::CouldHandle (const Entity& entity)
	{
		if (!CheckFirstStage (PM_, VELNOR_FUNC_INFO, EarlyQueryText, entity))
			return false;

		return !GetCandidates (entity).isEmpty ();
	}

	QList<QObject*> FakeEntityManager::GetPossibleHandlers (const Entity& entity)
	{
		if (!CheckFirstStage (PM_, VELNOR_FUNC_INFO, EarlyQueryText, entity))
			return {};

		return GetCandidates (entity);
	}

	QList<QObject*> FakeEntityManager::GetCandidates (const Entity& entity)
	{
		return EntityRouting::FindReceivers (PM_->GetAllPlugins (), entity);
	}
}
