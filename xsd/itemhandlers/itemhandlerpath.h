#pragma once

#include "itemhandlerstringsetvalue.h"

namespace Velnor
{
	class ItemHandlerPath : public ItemHandlerStringSetValue
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	};
}
