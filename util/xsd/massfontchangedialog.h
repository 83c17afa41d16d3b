/*
 * Declares the dialog that collects a font and the families to give it to.
 */
#pragma once

#include <QDialog>
#include <QHash>
#include <QWebSettings>

class QCheckBox;

namespace Velnor::Util
{
	class FontChooserWidget;

	/** Sets one font for several web font families at once.
	 */
	class MassFontChangeDialog : public QDialog
	{
		Q_OBJECT

		FontChooserWidget *FontChooser_;
		/* Finds the box of each family; the boxes themselves belong to the dialog through its
		   layout. */
		QHash<QWebSettings::FontFamily, QCheckBox*> BoxByFamily_;
	public:
		MassFontChangeDialog (const QFont& font,
				const QList<QWebSettings::FontFamily>& families,
				QWidget *parent = nullptr);

		QFont GetFont () const;
		QList<QWebSettings::FontFamily> GetFamilies () const;
	};
}
