/*
 * Edits a string setting in a labelled single-line field. Handle () fills and configures the field
 * before connecting it, so only later changes reach updatePreferences ().
 */
#include "itemhandlerlineedit.h"
#include <util/util/signature.h>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QtDebug>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	bool ItemHandlerLineEdit::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "lineedit";
	}

	void ItemHandlerLineEdit::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto label = new QLabel { Dialog_->GetLabel (item) };
		label->setWordWrap (false);

		const auto edit = new QLineEdit { value.toString () };
		Dialog_->SetTooltip (edit, item);
		edit->setObjectName (item.attribute ("property"));
		// Measured in the application font, so the minimum width follows the font size.
		edit->setMinimumWidth (QApplication::fontMetrics ()
				.horizontalAdvance ("thisismaybeadefaultsetting"));

		// Presence alone counts: password="false" hides the text as well.
		if (item.hasAttribute ("password"))
			edit->setEchoMode (QLineEdit::Password);
		if (item.hasAttribute ("inputMask"))
			edit->setInputMask (item.attribute ("inputMask"));

		connect (edit,
				SIGNAL (textChanged (const QString&)),
				this,
				SLOT (updatePreferences ()));
		MarkEditor (edit, label->text ());

		const int row = layout->rowCount ();
		layout->addWidget (label, row, 0, Qt::AlignRight);
		layout->addWidget (edit, row, 1);
	}

	void ItemHandlerLineEdit::Show (QLineEdit *edit, const QVariant& value) const
	{
		// A text that differs from the current one emits textChanged (), so this also runs
		// updatePreferences ().
		edit->setText (value.toString ());
	}

	QVariant ItemHandlerLineEdit::Read (QLineEdit *edit) const
	{
		return edit->text ();
	}
}
