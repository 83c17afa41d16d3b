/*
 * Gives items without a value neutral answers: reads return an invalid QVariant, and writes change
 * neither widget nor XML.
 */
#include "itemhandlernovalue.h"

namespace Velnor
{
	QVariant ItemHandlerNoValue::ResolveValue (const QDomElement&, QVariant) const
	{
		return {};
	}

	void ItemHandlerNoValue::SetValue (QWidget*, const QVariant&) const
	{
	}

	void ItemHandlerNoValue::UpdateValue (QDomElement&, const QVariant&) const
	{
	}

	QVariant ItemHandlerNoValue::GetObjectValue (QObject*) const
	{
		return {};
	}
}
