/*
 * Handles single-line text settings: the editor base checks the widget's class, and the string
 * base lies beneath it for the XML side.
 */
#pragma once

#include <QLineEdit>
#include "itemhandlerstringgetvalue.h"
#include "itemhandlereditor.h"

namespace Velnor
{
	class ItemHandlerLineEdit : public ItemHandlerEditor<QLineEdit, ItemHandlerStringGetValue>
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		void Show (QLineEdit *editor, const QVariant& value) const override;
	protected:
		QVariant Read (QLineEdit *editor) const override;
	};
}
