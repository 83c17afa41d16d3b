/*
 * Builds a label and a ColorPicker for an item and moves QColor values between the picker, the
 * settings and the document. The page must already have a QGridLayout.
 */
#include "itemhandlercolor.h"
#include <util/util/signature.h>
#include <QGridLayout>
#include <QLabel>
#include <QtDebug>
#include <xsd/colorpicker.h>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	bool ItemHandlerColor::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "color";
	}

	void ItemHandlerColor::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto& labelText = Dialog_->GetLabel (item);
		const auto label = new QLabel { labelText };
		label->setWordWrap (false);

		const auto picker = new ColorPicker { labelText };
		picker->setObjectName (item.attribute ("property"));
		picker->SetCurrentColor (value.value<QColor> ());

		// The string-based connect normalises const QColor& to QColor, so this matches the
		// picker's signal.
		connect (picker,
				SIGNAL (currentColorChanged (QColor)),
				this,
				SLOT (updatePreferences ()));

		// No search terms: the settings search does not find colour items.
		picker->setProperty ("ItemHandler", QVariant::fromValue<QObject*> (this));

		layout->setColumnMinimumWidth (0, 10);
		layout->setColumnStretch (0, 1);
		layout->setColumnStretch (1, 10);

		const auto row = layout->rowCount ();
		layout->addWidget (label, row, 0);
		layout->addWidget (picker, row, 1, Qt::AlignLeft);
	}

	QVariant ItemHandlerColor::ResolveValue (const QDomElement& item, QVariant value) const
	{
		// A string such as "red" also converts to a valid colour and is returned as the string it
		// is; users of the result convert it with value<QColor> ().
		if (value.canConvert<QColor> () && value.value<QColor> ().isValid ())
			return value;

		// A missing or unreadable "default" gives an invalid QColor.
		QColor color;
		color.setNamedColor (item.attribute ("default"));
		return color;
	}

	void ItemHandlerColor::Show (ColorPicker *picker, const QVariant& value) const
	{
		picker->SetCurrentColor (value.value<QColor> ());
	}

	void ItemHandlerColor::UpdateValue (QDomElement& item, const QVariant& value) const
	{
		// name () writes the #rrggbb form, for example "#ff0000" for red, which ResolveValue ()
		// can read back. It holds no alpha.
		item.setAttribute ("default", value.value<QColor> ().name ());
	}

	QVariant ItemHandlerColor::Read (ColorPicker *picker) const
	{
		return picker->GetCurrentColor ();
	}
}
