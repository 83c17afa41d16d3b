#pragma once

#include "itemhandlerbase.h"

namespace Velnor
{
	/** Resolves and updates the value of an item over its "option" children. */
	class ItemHandlerOptionsSetValue : public ItemHandlerBase
	{
	public:
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;
	};
}
