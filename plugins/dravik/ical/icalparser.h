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
	/** Reads the tasks of an iCalendar file in the form the export writes:
	 * a byte-exact grammar, lines ending in CR LF, reading stops at the first
	 * line it does not match. Tag names become ids through the tags manager,
	 * which makes tags for unknown names.
	 */
	class ICalParser
	{
		ITagsManager& Tags_;
	public:
		explicit ICalParser (ITagsManager& tags);

		/** The tasks of the VTODO blocks, in file order. A block without a UID,
		 * with a UID an earlier block used, or with tags the tags manager
		 * cannot map is skipped with a warning.
		 *
		 * When reading stops before the end of the calendar, error (if given)
		 * gets why and on which line of the file; otherwise it is cleared.
		 */
		QList<TodoItem_ptr> Parse (const QByteArray& data, QString *error = nullptr) const;
	};
}
