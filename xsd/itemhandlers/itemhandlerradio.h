#pragma once

#include "itemhandleroptionssetvalue.h"

namespace Velnor
{
	class ItemHandlerRadio : public ItemHandlerOptionsSetValue
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page) override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	};
}
