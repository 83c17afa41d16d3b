#pragma once

#include <QWidget>
#include <QColor>

class QLabel;
class QPushButton;

namespace Velnor
{
	/** A colour swatch with a button that opens the colour dialog.
	 */
	class ColorPicker : public QWidget
	{
		Q_OBJECT

		QString Title_;
		QColor Color_;
		QLabel *Label_;
		QPushButton *ChooseButton_;
	public:
		ColorPicker (const QString& title = {}, QWidget *parent = nullptr);

		/** Stores the colour and shows its swatch without emitting currentColorChanged().
		 */
		void SetCurrentColor (const QColor&);
		QColor GetCurrentColor () const;
	private slots:
		void chooseColor ();
	signals:
		void currentColorChanged (const QColor&);
	};
}
