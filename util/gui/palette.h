#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include "guiconfig.h"

class QWidget;

namespace Velnor::Util
{
	/** a times alpha plus b times (1 - alpha) on red, green and blue; opaque. */
	UTIL_GUI_API QColor TintColors (const QColor& a, const QColor& b, double alpha);

	/** Blends the widget's colours of the roles with the colour, for all colour groups. */
	UTIL_GUI_API void TintPalette (QWidget *widget, const QColor& color,
			double alpha, const QList<QPalette::ColorRole>& roles);
}
