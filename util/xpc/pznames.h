#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include "xpcconfig.h"

namespace Velnor::Util::PZ
{
	/** Readable names of the event categories, translated; the cancel
	 * category has none.
	 */
	UTIL_XPC_API QMap<QString, QString> GetCategoryNameMap ();

	/** The readable name of the category, or the argument itself.
	 */
	UTIL_XPC_API QString GetCategoryName (const QString& category);

	/** The readable name of the event type, or the argument itself.
	 */
	UTIL_XPC_API QString GetTypeName (const QString& type);

	/** The event types known in the category, or an empty list.
	 */
	UTIL_XPC_API QStringList GetKnownEventTypes (const QString& category);
}
