/*
 * Declares the handler of "spinboxrange" items. Its value is a pair rather than a single text, so
 * it brings its own ResolveValue() and UpdateValue() instead of naming a string base class.
 */
#pragma once

#include <xsd/rangewidget.h>
#include "itemhandlerbase.h"
#include "itemhandlereditor.h"

namespace Velnor
{
	class ItemHandlerSpinboxRange : public ItemHandlerEditor<RangeWidget>
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void Show (RangeWidget *editor, const QVariant& value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;
	protected:
		QVariant Read (RangeWidget *editor) const override;
	};
}
