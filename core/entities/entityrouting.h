#pragma once

#include <QObjectList>
#include <interfaces/structures.h>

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
}
