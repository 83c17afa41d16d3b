#pragma once

#include <QObjectList>
#include <interfaces/structures.h>
#include <interfaces/core/ientitymanager.h>

namespace Velnor::EntityRouting
{
	/** The receivers that claim an entity among plugins: the IDownload ones
	 * (unless HandleOnly) and then the IEntityHandler ones (unless
	 * DownloadOnly) that answer a positive priority. Each kind is grouped by
	 * ascending priority; a DropLower_ answer drops the groups below its
	 * priority; plug-ins named in the "IgnorePlugins" extra are left out. A
	 * plug-in whose answer throws is warned about and skipped. The counts of
	 * each kind go to downloaders and handlers when given.
	 */
	QObjectList FindReceivers (const QObjectList& plugins, const Entity& entity,
			int *downloaders = nullptr, int *handlers = nullptr);

	/** Hands the entity to the chosen receivers: to the first IDownload one unless
	 * HandleOnly is set, else (unless DownloadOnly is set) to every IEntityHandler one.
	 * False when it went nowhere: no receivers, or DownloadOnly without a downloader.
	 */
	bool Deliver (const QObjectList& receivers, const Entity& entity);

	/** Hands the entity to the first IDownload one among the receivers: that receiver
	 * and its job, or nothing.
	 */
	IEntityManager::DelegationResult DeliverDownload (const QObjectList& receivers, const Entity& entity);
}
