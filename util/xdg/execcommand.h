#pragma once

#include <optional>
#include <QStringList>
#include "xdgconfig.h"

class QString;

namespace Velnor::Util::XDG
{
	/** Splits an "Exec" value into the program and its arguments.
	 *
	 * The string escapes (\s, \n, \t, \r, \\) are resolved first. Then
	 * arguments are separated by spaces; a double-quoted argument may hold
	 * spaces and the escapes \", \`, \$ and \\. Outside quotes "%%" is "%"
	 * and every other field code ("%f", "%U", "%c", ...) expands to nothing;
	 * an argument that was only field codes is left out. Text inside quotes
	 * is taken as it is.
	 *
	 * Returns nothing when a quote is not closed.
	 */
	UTIL_XDG_API std::optional<QStringList> SplitExec (const QString& exec);
}
