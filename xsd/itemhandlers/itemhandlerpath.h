/*
 * Declares the handler of "path" items, edited in a FilePicker; it resolves the value by its own
 * rules and leaves writing it back as text to ItemHandlerStringSetValue.
 */
#pragma once

#include <xsd/filepicker.h>
#include "itemhandlerstringsetvalue.h"
#include "itemhandlereditor.h"

namespace Velnor
{
	class ItemHandlerPath : public ItemHandlerEditor<FilePicker, ItemHandlerStringSetValue>
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void Show (FilePicker *editor, const QVariant& value) const override;
	protected:
		QVariant Read (FilePicker *editor) const override;
	};
}
