#pragma once

#include <QByteArray>
#include <QList>
#include "storage/todoitem.h"

namespace Velnor
{
	class ITagsManager;
}

namespace Velnor::Dravik
{
	/** The tasks as one iCalendar file, a VTODO block each, lines ending in
	 * CR LF and folded at 75 bytes; tag names come from the tags manager.
	 */
	QByteArray GenerateICal (const QList<TodoItem_ptr>& items, const ITagsManager& tags);
}
