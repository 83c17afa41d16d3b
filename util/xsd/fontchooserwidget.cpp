/*
 * Wraps a font combo box in a widget without margins, so that it can sit in a form like a single
 * control. The font is kept only in the box, which the getter and setter access directly.
 */
#include "fontchooserwidget.h"
#include <QFontComboBox>
#include <QHBoxLayout>

namespace Velnor::Util
{
	FontChooserWidget::FontChooserWidget (QWidget *parent)
	: QWidget { parent }
	, FontBox_ { new QFontComboBox }
	{
		setObjectName ("FontChooserWidget");
		resize (314, 21);

		const auto layout = new QHBoxLayout { this };
		layout->setObjectName ("horizontalLayout");
		layout->setContentsMargins (0, 0, 0, 0);
		FontBox_->setObjectName ("FontBox_");
		layout->addWidget (FontBox_);

		// Forwards the box's signal as the widget's own; a SetFont call that changes the font is
		// reported too.
		connect (FontBox_,
				&QFontComboBox::currentFontChanged,
				this,
				&FontChooserWidget::fontChanged);
	}

	QFont FontChooserWidget::GetFont () const
	{
		return FontBox_->currentFont ();
	}

	void FontChooserWidget::SetFont (const QFont& font)
	{
		FontBox_->setCurrentFont (font);
	}
}
