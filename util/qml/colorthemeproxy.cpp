/*
 * Passes colour requests on to the theme manager without keeping a copy, and forwards its
 * themeChanged signal as colorsChanged.
 */
#include "colorthemeproxy.h"
#include <interfaces/core/icolorthememanager.h>

namespace Velnor::Util
{
	ColorThemeProxy::ColorThemeProxy (IColorThemeManager *manager, QObject *parent)
	: QObject { parent }
	, Manager_ { manager }
	{
		// String-based connect resolves themeChanged at run time, so a renamed signal would still
		// compile.
		connect (manager->GetQObject (),
				SIGNAL (themeChanged ()),
				this,
				SIGNAL (colorsChanged ()));
	}

	QColor ColorThemeProxy::GetColor (const QString& group, const QString& role) const
	{
		return Manager_->GetQMLColor (group, role);
	}

	QColor ColorThemeProxy::setAlpha (QColor color, double alpha)
	{
		color.setAlphaF (alpha);
		return color;
	}
}
