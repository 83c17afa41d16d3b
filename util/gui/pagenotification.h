#pragma once

#include <QWidget>
#include "guiconfig.h"

namespace Velnor::Util
{
	/** A bar that places itself right below a page, in the vertical layout
	 * of the page's parent widget.
	 */
	class UTIL_GUI_API PageNotification : public QWidget
	{
	public:
		/** @throws std::runtime_error if the page's parent has no QVBoxLayout.
		 */
		explicit PageNotification (QWidget *page);
	};
}
