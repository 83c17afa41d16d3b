/*
 * Keeps the chosen option of an item in its "option" elements. ResolveValue () prefers a non-empty
 * value, then the item's own default, then the first option marked as default.
 */
#include "itemhandleroptionssetvalue.h"
#include <QDomNodeList>

namespace Velnor
{
	QVariant ItemHandlerOptionsSetValue::ResolveValue (const QDomElement& item, QVariant value) const
	{
		if (!value.isNull () && !value.toString ().isEmpty ())
			return value;

		if (item.hasAttribute ("default"))
			return item.attribute ("default");

		for (auto option = item.firstChildElement ("option");
				!option.isNull ();
				option = option.nextSiblingElement ("option"))
			if (option.attribute ("default") == "true")
				return option.attribute ("name");

		// Nothing is marked, so the null or empty value goes back unchanged.
		return value;
	}

	void ItemHandlerOptionsSetValue::UpdateValue (QDomElement& item, const QVariant& value) const
	{
		const auto& options = item.elementsByTagName ("option");
		// Old marks go first, leaving at most one option marked; an unknown name leaves none.
		for (int i = 0; i < options.size (); ++i)
			options.at (i).toElement ().removeAttribute ("default");

		const auto& name = value.toString ();
		for (int i = 0; i < options.size (); ++i)
		{
			auto option = options.at (i).toElement ();
			if (option.attribute ("name") == name)
			{
				option.setAttribute ("default", "true");
				break;
			}
		}
	}
}
