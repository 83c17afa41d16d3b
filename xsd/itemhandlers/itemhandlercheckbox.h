#pragma once

#include "itemhandlerbooleangetvalue.h"

namespace Velnor
{
	class ItemHandlerCheckbox : public ItemHandlerBooleanGetValue
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page) override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	};
}
