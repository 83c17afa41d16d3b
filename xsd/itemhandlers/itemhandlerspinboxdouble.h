/*
 * Declares the handler of "doublespinbox" items, which hold a double.
 */
#pragma once

#include <QDoubleSpinBox>
#include "itemhandlerspinboxbase.h"

namespace Velnor
{
	class ItemHandlerSpinboxDouble : public ItemHandlerSpinboxBase<QDoubleSpinBox, double>
	{
	public:
		ItemHandlerSpinboxDouble ();
	};
}
