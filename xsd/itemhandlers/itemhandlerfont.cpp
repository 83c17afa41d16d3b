/*
 * Edits a font setting with a labelled FontPicker. ResolveValue () chooses the font to start from,
 * Handle () builds the row, and Show () and Read () move the font between widget and value.
 * UpdateValue () stores it in the "default" attribute as text that ResolveValue () can parse
 * again.
 */
#include "itemhandlerfont.h"
#include <util/util/signature.h>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QtDebug>
#include <xsd/fontpicker.h>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	bool ItemHandlerFont::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "font";
	}

	void ItemHandlerFont::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto& labelText = Dialog_->GetLabel (item);
		const auto label = new QLabel { labelText };
		label->setWordWrap (false);

		const auto picker = new FontPicker { labelText };
		picker->setObjectName (item.attribute ("property"));
		picker->SetCurrentFont (value.value<QFont> ());

		// Connected after the initial font is set, so that building the page does not call
		// updatePreferences ().
		connect (picker,
				SIGNAL (currentFontChanged (QFont)),
				this,
				SLOT (updatePreferences ()));

		MarkEditor (picker, labelText);

		const auto row = layout->rowCount ();
		layout->addWidget (label, row, 0);
		layout->addWidget (picker, row, 1);
	}

	QVariant ItemHandlerFont::ResolveValue (const QDomElement& item, QVariant value) const
	{
		// Order of choice: a stored value that converts to a font, the "default" attribute, the
		// application font.
		if (!value.isNull () && value.canConvert<QFont> ())
			return value;

		if (!item.hasAttribute ("default"))
			return QApplication::font ();

		const auto& text = item.attribute ("default");
		QFont font;
		if (font.fromString (text))
			return font;
		// Text that fromString () rejects is taken whole as a family name; -1 leaves size and
		// weight to Qt's defaults.
		return QFont { text, -1, -1, false };
	}

	void ItemHandlerFont::Show (FontPicker *picker, const QVariant& value) const
	{
		picker->SetCurrentFont (value.value<QFont> ());
	}

	void ItemHandlerFont::UpdateValue (QDomElement& item, const QVariant& value) const
	{
		item.setAttribute ("default", value.value<QFont> ().toString ());
	}

	QVariant ItemHandlerFont::Read (FontPicker *picker) const
	{
		return picker->GetCurrentFont ();
	}
}
