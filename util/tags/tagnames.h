#pragma once

#include <QStringList>
#include "tagsconfig.h"

namespace Velnor::Util
{
	/** The names of a list of tags as a user types it: the parts between semicolons,
	 * empty parts dropped, each part trimmed; a part of blanks alone becomes an empty
	 * name in its place.
	 */
	UTIL_TAGS_API QStringList SplitTagNames (const QString& text);

	/** The names joined with "; ".
	 */
	UTIL_TAGS_API QString JoinTagNames (const QStringList& names);
}
