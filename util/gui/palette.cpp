/*
 * Mixes colours by weight and applies such a mix to chosen roles of a widget's palette.
 */
#include "palette.h"
#include <QWidget>

namespace Velnor::Util
{
	QColor TintColors (const QColor& a, const QColor& b, double alpha)
	{
		QColor color;
		color.setRedF (alpha * a.redF () + (1 - alpha) * b.redF ());
		color.setGreenF (alpha * a.greenF () + (1 - alpha) * b.greenF ());
		color.setBlueF (alpha * a.blueF () + (1 - alpha) * b.blueF ());
		return color;
	}

	void TintPalette (QWidget *widget, const QColor& color, double alpha, const QList<QPalette::ColorRole>& roles)
	{
		// Starts from the current palette, so repeated calls tint further. The colour read from
		// the current group is written to all groups, which makes them alike for these roles.
		auto palette = widget->palette ();
		for (const auto role : roles)
			palette.setBrush (QPalette::All, role, TintColors (palette.color (role), color, alpha));
		widget->setPalette (palette);
	}
}
