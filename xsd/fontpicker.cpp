/*
 * Keeps a chosen font and shows it as text such as "Arial, 10 pt, bold". Setting a font from code
 * is silent, and a choice in the dialog is announced.
 */
#include "fontpicker.h"
#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include "pickerlayout.h"

namespace Velnor
{
	FontPicker::FontPicker (const QString& title, QWidget *parent)
	: QWidget { parent }
	, Title_ { title.isEmpty () ? tr ("Choose font") : title }
	, Label_ { new QLabel { this } }
	, ChooseButton_ { new QPushButton { tr ("Choose..."), this } }
	{
		LayOutPicker (this, Label_, ChooseButton_);

		connect (ChooseButton_,
				&QPushButton::released,
				this,
				&FontPicker::chooseFont);

		const auto width = QFontMetrics { QApplication::font () }
				.horizontalAdvance (QApplication::font ().toString ());
		Label_->setMinimumWidth (static_cast<int> (1.5 * width));
	}

	void FontPicker::SetCurrentFont (const QFont& font)
	{
		Font_ = font;

		auto text = Font_.family ();
		// QFontInfo gives a point size even for a font set in pixels, for which QFont::pointSize
		// () returns -1.
		text += tr (", %1 pt").arg (QFontInfo { Font_ }.pointSize ());
		// Weights above Medium, DemiBold included, are described as bold.
		if (Font_.weight () > QFont::Medium)
			text += tr (", bold");
		if (Font_.style () != QFont::StyleNormal)
			text += tr (", italic");
		if (Font_.underline ())
			text += tr (", underlined");
		if (Font_.strikeOut ())
			text += tr (", striken out");

		Label_->setText (text);
	}

	QFont FontPicker::GetCurrentFont () const
	{
		return Font_;
	}

	void FontPicker::chooseFont ()
	{
		bool ok = false;
		const auto& font = QFontDialog::getFont (&ok, Font_, this, Title_, QFontDialog::FontDialogOptions {});
		// Accepting the dialog with the same font counts as no change, so listeners are not told.
		if (!ok || font == Font_)
			return;

		SetCurrentFont (font);
		emit currentFontChanged (Font_);
	}
}
