/*
 * Pairs a QCheckBox with the boolean fallback of ItemHandlerBooleanGetValue, so what is left to
 * define here is how the box is built, shown and read.
 */
#pragma once

#include <QCheckBox>
#include "itemhandlerbooleangetvalue.h"
#include "itemhandlereditor.h"

namespace Velnor
{
	class ItemHandlerCheckbox : public ItemHandlerEditor<QCheckBox, ItemHandlerBooleanGetValue>
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		void Show (QCheckBox *editor, const QVariant& value) const override;
	protected:
		QVariant Read (QCheckBox *editor) const override;
	};
}
