/*
 * Ties colour items to ColorPicker. Besides building and reading the editor it overrides
 * ResolveValue () and UpdateValue (), because colours are kept in the document as names and have
 * to be parsed and written.
 */
#pragma once

#include <xsd/colorpicker.h>
#include "itemhandlerbase.h"
#include "itemhandlereditor.h"

namespace Velnor
{
	class ItemHandlerColor : public ItemHandlerEditor<ColorPicker>
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void Show (ColorPicker *editor, const QVariant& value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;
	protected:
		QVariant Read (ColorPicker *editor) const override;
	};
}
