#pragma once

#include "itemhandlerbooleangetvalue.h"

namespace Velnor
{
	/** A checkable group box item: a boolean setting whose body is container content. */
	class ItemHandlerGroupbox : public ItemHandlerBooleanGetValue
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page) override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	};
}
