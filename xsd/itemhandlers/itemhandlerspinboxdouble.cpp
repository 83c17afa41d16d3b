/*
 * Sets up the shared spin box handler for doubles; unreadable limit text counts as 0.
 */
#include "itemhandlerspinboxdouble.h"

namespace Velnor
{
	ItemHandlerSpinboxDouble::ItemHandlerSpinboxDouble ()
	: ItemHandlerSpinboxBase<QDoubleSpinBox, double>
	{
		[] (const QString& text) { return text.toDouble (); },
		"doublespinbox",
		SIGNAL (valueChanged (double))
	}
	{
	}
}
