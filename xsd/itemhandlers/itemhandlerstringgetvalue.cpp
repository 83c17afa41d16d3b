/*
 * Takes the value from the item's "default" attribute and ignores the one passed in.
 */
#include "itemhandlerstringgetvalue.h"
#include <QCoreApplication>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	QVariant ItemHandlerStringGetValue::ResolveValue (const QDomElement& item, QVariant) const
	{
		return ResolveDefaultText (item, Dialog_);
	}

	QVariant ItemHandlerStringGetValue::ResolveDefaultText (const QDomElement& item,
			const Util::XmlSettingsDialog *dialog)
	{
		auto text = item.attribute ("default");
		// The dialog's base name is the translation context; without a dialog the text stays
		// untranslated.
		if (item.attribute ("translatable") == "true" && dialog)
			text = QCoreApplication::translate (dialog->GetBasename ().toLocal8Bit ().constData (),
					text.toUtf8 ().constData ());
		return text;
	}
}
