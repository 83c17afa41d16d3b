#pragma once

#include "itemhandlerbase.h"

namespace Velnor
{
	/** For items that hold no value: buttons, placeholders and views of a component's model. */
	class ItemHandlerNoValue : public ItemHandlerBase
	{
	public:
		QVariant ResolveValue (const QDomElement& item, QVariant value) const override;
		void SetValue (QWidget *editor, const QVariant& value) const override;
		void UpdateValue (QDomElement& item, const QVariant& value) const override;
	protected:
		QVariant GetObjectValue (QObject *editor) const override;
	};
}
