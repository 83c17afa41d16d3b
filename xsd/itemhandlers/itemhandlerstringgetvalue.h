#pragma once

#include "itemhandlerstringsetvalue.h"

namespace Velnor
{
	/** Resolves the item's "default" attribute as text, translated if "translatable". */
	class ItemHandlerStringGetValue : public ItemHandlerStringSetValue
	{
	public:
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;

		/** The rule of ResolveValue, for handlers with their own copy of it. */
		static QVariant ResolveDefaultText (const QDomElement& item, const Util::XmlSettingsDialog *dialog);
	};
}
