/*
 * Declares the handler of "spinbox" items, which hold an int.
 */
#pragma once

#include <QSpinBox>
#include "itemhandlerspinboxbase.h"

namespace Velnor
{
	class ItemHandlerSpinbox : public ItemHandlerSpinboxBase<QSpinBox, int>
	{
	public:
		ItemHandlerSpinbox ();
	};
}
