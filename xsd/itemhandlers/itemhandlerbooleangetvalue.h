#pragma once

#include "itemhandlerstringsetvalue.h"

namespace Velnor
{
	/** Resolves a boolean from the item's "default" or "state" attribute. */
	class ItemHandlerBooleanGetValue : public ItemHandlerStringSetValue
	{
	public:
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
	};
}
