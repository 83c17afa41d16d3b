/*
 * Finds the plug-ins that claim an entity and hands the entity over to them. The search asks each
 * plug-in of a kind for its priority, then filters and orders the answers, with downloaders ahead
 * of handlers. Delivery works on such a list, or on one the caller has narrowed, and looks up the
 * interfaces again. No state is kept between calls.
 */
#include "entities/entityrouting.h"
#include <util/util/signature.h>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <QStringList>
#include <QtDebug>
#include <interfaces/iinfo.h>
#include <interfaces/idownload.h>
#include <interfaces/ientityhandler.h>

namespace Velnor::EntityRouting
{
	namespace
	{
		// Works in two passes, because the highest priority that drops lower ones is known only
		// after every plug-in has answered. The ordered map gives ascending priorities, and
		// plug-ins of equal priority keep their order in the input list.
		template<typename T, typename F>
		QObjectList GetSubtype (const QObjectList& plugins, const Entity& e, const QStringList& ignored, F query)
		{
			std::map<int, QObjectList> groups;
			int maxDropLower = 0;
			bool anyDropLower = false;
			for (const auto object : plugins)
			{
				const auto casted = qobject_cast<T*> (object);
				if (!casted)
					continue;

				HandleTestResult result;
				try
				{
					result = query (casted, Entity { e });
				}
				catch (const std::exception& ex)
				{
					qWarning () << VELNOR_FUNC_INFO
							<< "could not query"
							<< ex.what ()
							<< object;
					continue;
				}
				catch (...)
				{
					qWarning () << VELNOR_FUNC_INFO
							<< "could not query"
							<< object;
					continue;
				}

				if (result.Priority_ <= 0)
					continue;

				if (result.DropLower_)
				{
					maxDropLower = anyDropLower ? std::max (maxDropLower, result.Priority_) : result.Priority_;
					anyDropLower = true;
				}
				groups [result.Priority_] << object;
			}

			QObjectList result;
			for (const auto& [priority, group] : groups)
			{
				// With answers 1, 5 and 10, where 5 carries DropLower_, the limit is 5: group 1 is
				// skipped, and 5 and 10 stay in that order.
				if (anyDropLower && priority < maxDropLower)
					continue;
				for (const auto object : group)
				{
					const auto info = qobject_cast<IInfo*> (object);
					if (info && ignored.contains (QString::fromLatin1 (info->GetUniqueID ())))
						continue;
					result << object;
				}
			}
			return result;
		}
	}

	QObjectList FindReceivers (const QObjectList& plugins, const Entity& e, int *downloaders, int *handlers)
	{
		const auto& ignored = e.Additional_.value ("IgnorePlugins").toStringList ();

		QObjectList result;
		// A count is written just for a kind that is searched, so callers should start both at
		// zero. A plug-in that claims the entity in both roles appears twice in the result.
		if (!(e.Parameters_ & HandleOnly))
		{
			const auto& found = GetSubtype<IDownload> (plugins, e, ignored,
					[] (IDownload *dl, const Entity& entity) { return dl->CouldDownload (entity); });
			if (downloaders)
				*downloaders = found.size ();
			result += found;
		}
		if (!(e.Parameters_ & DownloadOnly))
		{
			const auto& found = GetSubtype<IEntityHandler> (plugins, e, ignored,
					[] (IEntityHandler *eh, const Entity& entity) { return eh->CouldHandle (entity); });
			if (handlers)
				*handlers = found.size ();
			result += found;
		}
		return result;
	}

	bool Deliver (const QObjectList& receivers, const Entity& entity)
	{
		if (receivers.isEmpty ())
			return false;

		// The first downloader takes the entity alone; handlers further along the list are then
		// not called.
		if (!(entity.Parameters_ & HandleOnly))
			for (const auto object : receivers)
				if (const auto download = qobject_cast<IDownload*> (object))
				{
					download->AddJob (entity);
					return true;
				}

		if (entity.Parameters_ & DownloadOnly)
			return false;

		for (const auto object : receivers)
			if (const auto handler = qobject_cast<IEntityHandler*> (object))
				handler->Handle (entity);
		return true;
	}

	IEntityManager::DelegationResult DeliverDownload (const QObjectList& receivers, const Entity& entity)
	{
		for (const auto object : receivers)
			if (const auto download = qobject_cast<IDownload*> (object))
				return { object, download->AddJob (entity) };
		return {};
	}
}
