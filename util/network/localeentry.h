#pragma once

#include <QList>
#include <QMetaType>
#include "networkconfig.h"

class QDataStream;

namespace Velnor::Skelvin
{
	/** One locale of the Accept-Language list: QLocale codes (0 = any) and the quality.
	 *
	 * It lives here, not in the plug-in that edits it: Qt's settings cache keeps stored
	 * lists after that plug-in's module is unloaded at quit, so the type's functions must
	 * lie in a library that stays loaded.
	 */
	struct LocaleEntry
	{
		qint32 Language_ = 0;
		qint32 Country_ = 0;
		double Quality_ = 0;
	};

	using LocaleEntries_t = QList<LocaleEntry>;

	/** Equal when language and country are; the quality is not compared. */
	UTIL_NETWORK_API bool operator== (const LocaleEntry&, const LocaleEntry&);
	UTIL_NETWORK_API bool operator!= (const LocaleEntry&, const LocaleEntry&);

	UTIL_NETWORK_API QDataStream& operator<< (QDataStream&, const LocaleEntry&);

	/** Reads versions 1 and 2. Another version is logged, leaves the entry as it was
	 * and sets the stream's status to ReadCorruptData.
	 */
	UTIL_NETWORK_API QDataStream& operator>> (QDataStream&, LocaleEntry&);

	/** The list: a 32-bit count, then the entries. */
	UTIL_NETWORK_API void WriteLocaleEntries (QDataStream&, const LocaleEntries_t&);

	/** Reads entries until the count, the end of the data or the first entry that cannot
	 * be read, which is appended as a default entry; nothing is allocated from the count.
	 */
	UTIL_NETWORK_API void ReadLocaleEntries (QDataStream&, LocaleEntries_t&);

	/** Registers the entry and the list ("QList<Velnor::Skelvin::LocaleEntry>", alias
	 * "QList<LocaleEntry>") with the list's stream operators. Call it before any settings
	 * that hold such a list are read.
	 */
	UTIL_NETWORK_API void RegisterLocaleEntryTypes ();
}

Q_DECLARE_METATYPE (Velnor::Skelvin::LocaleEntry)
// The list needs no declaration of its own: Qt names it "QList<Velnor::Skelvin::LocaleEntry>".
