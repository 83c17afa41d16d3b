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

	void ItemHandlerColor::Handle (const QDomElement& item, QWidget *page)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto& labelText = Dialog_->GetLabel (item);
		const auto label = new QLabel { labelText };
		label->setWordWrap (false);

		const auto picker = new ColorPicker { labelText };
		picker->setObjectName (item.attribute ("property"));
		picker->SetCurrentColor (Dialog_->GetValue (item).value<QColor> ());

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
		if (value.canConvert<QColor> () && value.value<QColor> ().isValid ())
			return value;

		QColor color;
		color.setNamedColor (item.attribute ("default"));
		return color;
	}

	void ItemHandlerColor::SetValue (QWidget *editor, const QVariant& value) const
	{
		const auto picker = EditorAs<ColorPicker> (editor, VELNOR_FUNC_INFO, "not a ColorPicker");
		if (!picker)
			return;
		picker->SetCurrentColor (value.value<QColor> ());
	}

	void ItemHandlerColor::UpdateValue (QDomElement& item, const QVariant& value) const
	{
		item.setAttribute ("default", value.value<QColor> ().name ());
	}

	QVariant ItemHandlerColor::GetObjectValue (QObject *editor) const
	{
		const auto picker = EditorAs<ColorPicker> (editor, VELNOR_FUNC_INFO, "not a ColorPicker");
		if (!picker)
			return {};
		return picker->GetCurrentColor ();
	}
}
