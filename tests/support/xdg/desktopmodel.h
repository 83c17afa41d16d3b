#pragma once

#include <util/xdg/desktopparser.h>

namespace Velnor::Util::XDG::Model
{
	/** The desktop-entry grammar checked line by line with regular expressions.
	 *
	 * Written apart from DesktopParser so that the two can be compared.
	 */
	DesktopParser::Group2Keys_t Parse (const QByteArray& data);
}
