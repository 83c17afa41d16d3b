/*
 * Handles font settings: the ItemHandlerEditor base checks that a widget is a FontPicker before
 * Show () or Read () gets it, and this class adds the item's XML side.
 */
#pragma once

#include <xsd/fontpicker.h>
#include "itemhandlerbase.h"
#include "itemhandlereditor.h"

namespace Velnor
{
	class ItemHandlerFont : public ItemHandlerEditor<FontPicker>
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void Show (FontPicker *editor, const QVariant& value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;
	protected:
		QVariant Read (FontPicker *editor) const override;
	};
}
