/*
 * Routes entities among the plug-ins of a fake plug-in manager and records the requests for tests
 * to inspect. Each public call first asks that manager whether the first initialisation stage is
 * complete, and gives up with warnings if not. Receivers then come from the core's own
 * EntityRouting, unless the caller names one.
 */
#include "fakeentitymanager.h"
#include <util/util/signature.h>
#include <QtDebug>
#include <interfaces/idownload.h>
#include <interfaces/ientityhandler.h>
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
			// The caller passes its own signature, so the warning names the public method and not
			// this helper.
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

		// Set before recording, so DelegateCalls_ shows the flag. Calls made too early are not
		// recorded here, unlike in HandleEntity.
		entity.Parameters_ |= DownloadOnly;
		DelegateCalls_.append ({ entity, desired });

		const auto& candidates = desired ? QList<QObject*> { desired } : GetCandidates (entity);
		for (const auto object : candidates)
			if (const auto download = qobject_cast<IDownload*> (object))
				return { object, download->AddJob (entity) };

		return {};
	}

	bool FakeEntityManager::HandleEntity (Entity entity, QObject *desired)
	{
		HandleCalls_.append ({ entity, desired });

		if (!CheckFirstStage (PM_, VELNOR_FUNC_INFO, EarlyHandleText, entity))
			return false;

		// With Dispatch_ off, the call is recorded and reported as handled, but no plug-in sees
		// it.
		if (!Dispatch_)
			return true;

		const auto& candidates = desired ? QList<QObject*> { desired } : GetCandidates (entity);
		if (candidates.isEmpty ())
			return false;

		// One downloader at most gets the entity, and then no handler does. With both HandleOnly
		// and DownloadOnly set, this step is skipped and the next returns false.
		if (!(entity.Parameters_ & HandleOnly))
			for (const auto object : candidates)
				if (const auto download = qobject_cast<IDownload*> (object))
				{
					download->AddJob (entity);
					return true;
				}

		if (entity.Parameters_ & DownloadOnly)
			return false;

		// Without a downloader, all candidates that are handlers receive the entity, not just the
		// first.
		for (const auto object : candidates)
			if (const auto handler = qobject_cast<IEntityHandler*> (object))
				handler->Handle (entity);
		return true;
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
		// Searched anew on each call, so the manager's current plug-ins count.
		return EntityRouting::FindReceivers (PM_->GetAllPlugins (), entity);
	}
}
