#pragma once

#include <QTextEdit>
#include "itemhandlerbase.h"
#include "itemhandlereditor.h"

namespace Velnor
{
	/** A multi-line text item; its value is the list of its non-empty lines. */
	class ItemHandlerMultiLine : public ItemHandlerEditor<QTextEdit>
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void Show (QTextEdit *editor, const QVariant& value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;
	protected:
		QVariant Read (QTextEdit *editor) const override;
	};
}
