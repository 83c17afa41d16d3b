#pragma once

#include "itemhandlerbase.h"

namespace Velnor
{
	/** Writes the value's text into the item's "default" attribute. */
	class ItemHandlerStringSetValue : public ItemHandlerBase
	{
	public:
		void UpdateValue (QDomElement& item, const QVariant& value) const override;
	};
}
