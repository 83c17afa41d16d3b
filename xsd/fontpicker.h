#pragma once

#include <QWidget>
#include <QFont>

class QLabel;
class QPushButton;

namespace Velnor
{
	/** A font description with a button that opens the font dialog.
	 */
	class FontPicker : public QWidget
	{
		Q_OBJECT

		QString Title_;
		QFont Font_;
		QLabel *Label_;
		QPushButton *ChooseButton_;
	public:
		FontPicker (const QString& title = {}, QWidget *parent = nullptr);

		/** Stores and describes the font without emitting currentFontChanged().
		 */
		void SetCurrentFont (const QFont&);
		QFont GetCurrentFont () const;
	private slots:
		void chooseFont ();
	signals:
		void currentFontChanged (const QFont&);
	};
}
