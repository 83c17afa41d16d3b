#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include "utilconfig.h"

class QDataStream;

namespace Velnor::Util
{
	/** Pairs of a name and an address. */
	using UrlPairList_t = QList<QPair<QString, QUrl>>;

	/** Registers UrlPairList_t under the type name with stream operators in Qt's list
	 * form (a 32-bit count, then each name and address); the reader is ReadUrlPairList.
	 *
	 * The type's functions then lie in this library, which stays loaded while the
	 * settings cache holds such a list, never in a plug-in that may be unloaded first.
	 */
	UTIL_API void RegisterUrlPairListType (const QByteArray& typeName);

	/** Reads a list in Qt's list form. A count larger than the bytes left could
	 * hold, or a short or bad entry, gives false, an empty list and the stream's
	 * status set to ReadCorruptData (or ReadPastEnd).
	 */
	UTIL_API bool ReadUrlPairList (QDataStream& in, UrlPairList_t& list);
}
