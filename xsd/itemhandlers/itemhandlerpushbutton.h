/*
 * Declares the handler of "pushbutton" items, which have a caption but no value.
 */
#pragma once

#include "itemhandlernovalue.h"

namespace Velnor
{
	class ItemHandlerPushButton : public ItemHandlerNoValue
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant&) override;
	};
}
