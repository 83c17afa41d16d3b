/*
 * Keeps a colour, paints it as the button's icon and opens a colour dialog on release; both the
 * dialog and callers go through SetColor.
 */
#include "colorbutton.h"
#include <QColorDialog>

namespace Velnor::Util
{
	ColorButton::ColorButton (QWidget *parent)
	: QPushButton { parent }
	{
		connect (this,
				&QPushButton::released,
				this,
				&ColorButton::handleSelector);
		// Color_ starts out invalid and so differs from black, which lets this call paint the
		// first icon.
		SetColor (Qt::black);
	}

	QColor ColorButton::GetColor () const
	{
		return Color_;
	}

	void ColorButton::SetColor (const QColor& color)
	{
		if (color == Color_)
			return;

		Color_ = color;
		emit colorChanged (color);

		QPixmap px { iconSize () };
		px.fill (color);
		setIcon (px);
	}

	void ColorButton::handleSelector ()
	{
		const auto& color = QColorDialog::getColor (Color_, this, tr ("Select color"), QColorDialog::ShowAlphaChannel);
		// A cancelled dialog returns an invalid colour; the old one then stays.
		if (color.isValid ())
			SetColor (color);
	}
}
