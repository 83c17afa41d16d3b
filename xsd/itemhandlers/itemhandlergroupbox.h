#pragma once

#include <QGroupBox>
#include "itemhandlerbooleangetvalue.h"
#include "itemhandlereditor.h"

namespace Velnor
{
	/** A checkable group box item: a boolean setting whose body is container content. */
	class ItemHandlerGroupbox : public ItemHandlerEditor<QGroupBox, ItemHandlerBooleanGetValue>
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page, const QVariant& value) override;
		void Show (QGroupBox *editor, const QVariant& value) const override;
	protected:
		QVariant Read (QGroupBox *editor) const override;
	};
}
