#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include "xdgconfig.h"

class QByteArray;

namespace Velnor::Util::XDG
{
	/** Reads the key-value groups of a desktop entry file.
	 *
	 * The accepted form is strict: group names of letters, digits and
	 * spaces, keys of letters, digits and "-", locales of letters, digits
	 * and "@_-", LF line ends, every value a ";"-separated list ("\;" is a
	 * ";" inside an element). Parsing stops at the first line that does not
	 * fit; what came before it is kept. Never throws.
	 */
	class UTIL_XDG_API DesktopParser
	{
	public:
		using Lang2Values_t = QHash<QString, QStringList>;
		using Key2Langs_t = QHash<QString, Lang2Values_t>;
		using Group2Keys_t = QHash<QString, Key2Langs_t>;

		Group2Keys_t operator() (const QByteArray& data);
	};
}
