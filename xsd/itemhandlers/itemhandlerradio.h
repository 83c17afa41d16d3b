/*
 * Declares the handler of "radio" items: a RadioGroup edits the value, and
 * ItemHandlerOptionsSetValue resolves and updates it over the item's "option" children.
 */
#pragma once

#include <xsd/radiogroup.h>
#include "itemhandleroptionssetvalue.h"
#include "itemhandlereditor.h"

namespace Velnor
{
	class ItemHandlerRadio : public ItemHandlerEditor<RadioGroup, ItemHandlerOptionsSetValue>
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		void Show (RadioGroup *editor, const QVariant& value) const override;
	protected:
		QVariant Read (RadioGroup *editor) const override;
	};
}
