#pragma once

#include <QWidget>

class QFontComboBox;

namespace Velnor::Util
{
	/** One font family to choose from a combo box.
	 */
	class FontChooserWidget : public QWidget
	{
		Q_OBJECT

		QFontComboBox * const FontBox_;
	public:
		explicit FontChooserWidget (QWidget *parent = nullptr);

		QFont GetFont () const;
		void SetFont (const QFont& font);
	signals:
		void fontChanged (const QFont& font);
	};
}
