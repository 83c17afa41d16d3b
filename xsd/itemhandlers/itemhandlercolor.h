#pragma once

#include "itemhandlerbase.h"

namespace Velnor
{
	class ItemHandlerColor : public ItemHandlerBase
	{
	public:
		bool Accepts (const QDomElement& item) const override;
		void Handle (const QDomElement& item, QWidget *page) override;
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	};
}
