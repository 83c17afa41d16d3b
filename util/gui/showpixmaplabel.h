#pragma once

#include <QPoint>
#include "guiconfig.h"

class QLabel;
class QPixmap;

namespace Velnor::Util
{
	/** Shows the picture at pos in a tool window, scaled down to 90 % of the screen when it is
	 * larger. A click or Escape closes it; it deletes itself when closed.
	 */
	UTIL_GUI_API QLabel* ShowPixmapLabel (const QPixmap& pixmap, const QPoint& pos);
}
