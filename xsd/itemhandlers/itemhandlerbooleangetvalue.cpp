/*
 * Falls back on the item's attributes: "default" is true for "on" or "true", and "state" counts
 * when "default" is absent and is true for "on".
 */
#include "itemhandlerbooleangetvalue.h"

namespace Velnor
{
	QVariant ItemHandlerBooleanGetValue::ResolveValue (const QDomElement& item, QVariant value) const
	{
		if (value.isValid () && !value.isNull ())
		{
			const auto& text = value.toString ();
			if (text != "on" && text != "off" && text != "true" && text != "false")
				return value;
		}

		if (item.hasAttribute ("default"))
		{
			const auto& def = item.attribute ("default");
			return def == "on" || def == "true";
		}

		return item.attribute ("state") == "on";
	}
}
