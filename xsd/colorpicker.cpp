/*
 * Shows a color as a swatch beside a button that opens the color dialog. Both the caller and the
 * dialog set the color through SetCurrentColor (), but only a choice in the dialog emits
 * currentColorChanged.
 */
#include "colorpicker.h"
#include <QApplication>
#include <QColorDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include "pickerlayout.h"

namespace Velnor
{
	ColorPicker::ColorPicker (const QString& title, QWidget *parent)
	: QWidget { parent }
	, Title_ { title.isEmpty () ? tr ("Choose color") : title }
	, Label_ { new QLabel { this } }
	, ChooseButton_ { new QPushButton { tr ("Choose..."), this } }
	{
		LayOutPicker (this, Label_, ChooseButton_);

		connect (ChooseButton_,
				&QPushButton::released,
				this,
				&ColorPicker::chooseColor);

		Label_->setMinimumWidth (QFontMetrics { QApplication::font () }
				.horizontalAdvance (QStringLiteral ("  #RRRRGGGGBBBB  ")));
	}

	void ColorPicker::SetCurrentColor (const QColor& color)
	{
		Color_ = color;

		const auto height = QFontMetrics { QApplication::font () }.height ();
		// The swatch follows the application font: a height of 16 gives 25 by 16 pixels, as 25.92
		// is cut to 25.
		QPixmap pixmap { static_cast<int> (height * 1.62), height };
		pixmap.fill (Color_);
		Label_->setPixmap (pixmap);
	}

	QColor ColorPicker::GetCurrentColor () const
	{
		return Color_;
	}

	void ColorPicker::chooseColor ()
	{
		const auto& color = QColorDialog::getColor (Color_, this, Title_, QColorDialog::ColorDialogOptions {});
		// A cancelled dialog returns an invalid color, and picking the same color again is no
		// change, so neither emits the signal.
		if (!color.isValid () || color == Color_)
			return;

		SetCurrentColor (color);
		emit currentColorChanged (Color_);
	}
}
