/*
 * Stores values as text: the number 5 becomes "5".
 */
#include "itemhandlerstringsetvalue.h"

namespace Velnor
{
	void ItemHandlerStringSetValue::UpdateValue (QDomElement& item, const QVariant& value) const
	{
		item.setAttribute ("default", value.toString ());
	}
}
