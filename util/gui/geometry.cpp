/*
 * Shifts a rectangle back into an area, handling each axis separately, and offers the same for the
 * screen under a point.
 */
#include "geometry.h"
#include <QGuiApplication>
#include <QScreen>

namespace Velnor::Util
{
	QPoint FitRect (QPoint pos, const QSize& size, const QRect& geometry, FitFlags flags, const QPoint& shiftAdd)
	{
		// right () is the last pixel inside, hence the -1. At x 90, width 20 and right edge 99 the
		// overrun is 10, so x becomes 80. A negative difference moves the other way, off the left
		// edge.
		int xDiff = pos.x () + size.width () - 1 - geometry.right ();
		if (xDiff <= 0)
			xDiff = std::min (0, pos.x () - geometry.left ());
		int yDiff = pos.y () + size.height () - 1 - geometry.bottom ();
		if (yDiff <= 0)
			yDiff = std::min (0, pos.y () - geometry.top ());

		// A small shift could slide the rectangle over pos. Shifting by its whole height puts it
		// just above pos instead; the width is used only if pos is still covered after that.
		if (flags & NoOverlap)
		{
			const auto covers = [&] { return QRect { pos - QPoint { xDiff, yDiff }, size }.contains (pos); };
			if (covers () && yDiff > 0 && yDiff < size.height ())
				yDiff = size.height ();
			if (covers () && xDiff > 0 && xDiff < size.width ())
				xDiff = size.width ();
		}

		if (xDiff)
			pos.rx () -= xDiff + shiftAdd.x ();
		if (yDiff)
			pos.ry () -= yDiff + shiftAdd.y ();
		return pos;
	}

	QPoint FitRectScreen (QPoint pos, const QSize& size, FitFlags flags, const QPoint& shiftAdd)
	{
		// A point outside all screens uses the primary one; with no screen at all pos is returned
		// unchanged.
		auto screen = QGuiApplication::screenAt (pos);
		if (!screen)
			screen = QGuiApplication::primaryScreen ();
		return screen ? FitRect (pos, size, screen->geometry (), flags, shiftAdd) : pos;
	}
}
