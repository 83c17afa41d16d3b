/*
 * Sets up the shared spin box handler for whole numbers in base ten.
 */
#include "itemhandlerspinbox.h"

namespace Velnor
{
	ItemHandlerSpinbox::ItemHandlerSpinbox ()
	: ItemHandlerSpinboxBase<QSpinBox, int>
	{
		[] (const QString& text) { return text.toInt (nullptr, 10); },
		"spinbox",
		SIGNAL (valueChanged (int))
	}
	{
	}
}
