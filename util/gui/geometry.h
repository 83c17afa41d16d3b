#pragma once

#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QSize>
#include "guiconfig.h"

namespace Velnor::Util
{
	enum FitFlag
	{
		NoFlags = 0x0,
		/** The fitted rectangle must not cover the wanted position. */
		NoOverlap = 0x1
	};
	Q_DECLARE_FLAGS (FitFlags, FitFlag)

	/** The top-left corner at which a rectangle of the size, wanted at pos, lies within
	 * the geometry; shiftAdd is taken off further on each axis that was corrected.
	 */
	UTIL_GUI_API QPoint FitRect (QPoint pos, const QSize& size, const QRect& geometry,
			FitFlags flags = NoFlags, const QPoint& shiftAdd = {});

	/** FitRect within the screen that holds pos. */
	UTIL_GUI_API QPoint FitRectScreen (QPoint pos, const QSize& size,
			FitFlags flags = NoFlags, const QPoint& shiftAdd = {});
}

Q_DECLARE_OPERATORS_FOR_FLAGS (Velnor::Util::FitFlags)
