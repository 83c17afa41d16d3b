#include "fakeentitymanager.h"
#include <functional>
#include <map>
#include <QStringList>
#include <QtDebug>
#include <interfaces/idownload.h>
#include <interfaces/ientityhandler.h>
#include <interfaces/iinfo.h>
#include "fakepluginsmanager.h"

namespace Velnor::TestSupport
{
	namespace
	{
		template<typename T>
		QList<QObject*> GetSubtype (const QObjectList& plugins,
				const Entity& entity,
				const std::function<HandleTestResult (T*, const Entity&)>& query)
		{
			std::map<int, QList<QObject*>> groups;
			int dropBelow = 0;
			for (const auto object : plugins)
			{
				const auto iface = qobject_cast<T*> (object);
				if (!iface)
					continue;

				HandleTestResult result;
				try
				{
					result = query (iface, entity);
				}
				catch (const std::exception& e)
				{
					qWarning () << Q_FUNC_INFO
							<< "could not query"
							<< e.what ()
							<< object;
					continue;
				}
				catch (...)
				{
					qWarning () << Q_FUNC_INFO
							<< "could not query"
							<< object;
					continue;
				}

				if (result.Priority_ <= 0)
					continue;
				if (result.DropLower_)
					dropBelow = std::max (dropBelow, result.Priority_);
				groups [result.Priority_] << object;
			}

			const auto& ignored = entity.Additional_.value (QStringLiteral ("IgnorePlugins")).toStringList ();

			QList<QObject*> joined;
			for (const auto& [priority, group] : groups)
			{
				if (priority < dropBelow)
					continue;
				for (const auto object : group)
				{
					const auto info = qobject_cast<IInfo*> (object);
					if (info && ignored.contains (QString::fromLatin1 (info->GetUniqueID ())))
						continue;
					joined << object;
				}
			}
			return joined;
		}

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
		if (!CheckFirstStage (PM_, Q_FUNC_INFO, EarlyHandleText, entity))
			return {};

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

		if (!CheckFirstStage (PM_, Q_FUNC_INFO, EarlyHandleText, entity))
			return false;

		if (!Dispatch_)
			return true;

		const auto& candidates = desired ? QList<QObject*> { desired } : GetCandidates (entity);
		if (candidates.isEmpty ())
			return false;

		if (!(entity.Parameters_ & HandleOnly))
			for (const auto object : candidates)
				if (const auto download = qobject_cast<IDownload*> (object))
				{
					download->AddJob (entity);
					return true;
				}

		if (entity.Parameters_ & DownloadOnly)
			return false;

		for (const auto object : candidates)
			if (const auto handler = qobject_cast<IEntityHandler*> (object))
				handler->Handle (entity);
		return true;
	}

	bool FakeEntityManager::CouldHandle (const Entity& entity)
	{
		if (!CheckFirstStage (PM_, Q_FUNC_INFO, EarlyQueryText, entity))
			return false;

		return !GetCandidates (entity).isEmpty ();
	}

	QList<QObject*> FakeEntityManager::GetPossibleHandlers (const Entity& entity)
	{
		if (!CheckFirstStage (PM_, Q_FUNC_INFO, EarlyQueryText, entity))
			return {};

		return GetCandidates (entity);
	}

	QList<QObject*> FakeEntityManager::GetCandidates (const Entity& entity)
	{
		QList<QObject*> result;
		if (!(entity.Parameters_ & HandleOnly))
			result += GetDownloaders (entity);
		if (!(entity.Parameters_ & DownloadOnly))
			result += GetHandlers (entity);
		return result;
	}

	QList<QObject*> FakeEntityManager::GetDownloaders (const Entity& entity)
	{
		return GetSubtype<IDownload> (PM_->GetAllPlugins (),
				entity,
				[] (IDownload *download, const Entity& e) { return download->CouldDownload (e); });
	}

	QList<QObject*> FakeEntityManager::GetHandlers (const Entity& entity)
	{
		return GetSubtype<IEntityHandler> (PM_->GetAllPlugins (),
				entity,
				[] (IEntityHandler *handler, const Entity& e) { return handler->CouldHandle (e); });
	}
}
