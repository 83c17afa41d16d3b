/*
 * Edits a list of text lines in a labelled QTextEdit. Handle () joins the lines with newlines for
 * display and places the editor as the item's "position" asks. Read () splits the text back into a
 * list, and UpdateValue () writes the lines to the "default" attribute as one text.
 */
#include "itemhandlermultiline.h"
#include <util/util/signature.h>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>
#include <QtDebug>
#include <xsd/xmlsettingsdialog.h>
#include "itemhandlerstringgetvalue.h"

namespace Velnor
{
	bool ItemHandlerMultiLine::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "multiline";
	}

	void ItemHandlerMultiLine::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto label = new QLabel { Dialog_->GetLabel (item) };
		label->setWordWrap (false);

		const auto edit = new QTextEdit;
		Dialog_->SetTooltip (edit, item);
		// A plain string also works: toStringList () makes it a one-element list, and joining that
		// gives the same text.
		edit->setPlainText (value.toStringList ().join ("\n"));
		edit->setObjectName (item.attribute ("property"));
		edit->setMinimumWidth (QApplication::fontMetrics ()
				.horizontalAdvance ("thisismaybeadefaultsetting"));

		connect (edit,
				SIGNAL (textChanged ()),
				this,
				SLOT (updatePreferences ()));
		MarkEditor (edit, label->text ());

		const int row = layout->rowCount ();
		// Names the side of the label on which the editor goes. With rowCount () 4, "bottom" puts
		// the label in row 4 and the editor in row 5, "top" the reverse; "left" uses row 4 for
		// both.
		const auto& position = item.attribute ("position");
		if (position == "bottom")
		{
			layout->addWidget (label, row, 0, Qt::AlignLeft);
			layout->addWidget (edit, row + 1, 0);
		}
		else if (position == "top")
		{
			layout->addWidget (label, row + 1, 0, Qt::AlignLeft);
			layout->addWidget (edit, row, 0);
		}
		else if (position == "left")
		{
			layout->addWidget (label, row, 1, Qt::AlignLeft | Qt::AlignTop);
			layout->addWidget (edit, row, 0);
		}
		else
		{
			// A missing or other position puts the editor to the right of the label.
			layout->addWidget (label, row, 0, Qt::AlignRight | Qt::AlignTop);
			layout->addWidget (edit, row, 1);
		}

		// Applies to the whole page's layout, not just to this item.
		layout->setContentsMargins (2, 2, 2, 2);
	}

	QVariant ItemHandlerMultiLine::ResolveValue (const QDomElement& item, QVariant) const
	{
		return ItemHandlerStringGetValue::ResolveDefaultText (item, Dialog_);
	}

	void ItemHandlerMultiLine::Show (QTextEdit *edit, const QVariant& value) const
	{
		edit->setPlainText (value.toStringList ().join ("\n"));
	}

	void ItemHandlerMultiLine::UpdateValue (QDomElement& item, const QVariant& value) const
	{
		// A list of several lines has no text of its own (it converts to an empty string):
		// keep every line, as the editor shows them.
		const bool isList = value.userType () == QMetaType::QStringList ||
				value.userType () == QMetaType::QVariantList;
		item.setAttribute ("default", isList ? value.toStringList ().join ("\n") : value.toString ());
	}

	QVariant ItemHandlerMultiLine::Read (QTextEdit *edit) const
	{
		// Blank lines are lost: "a", an empty line and "b" give a list of two, and empty text
		// gives an empty list.
		return edit->toPlainText ().split ('\n', Qt::SkipEmptyParts);
	}
}
