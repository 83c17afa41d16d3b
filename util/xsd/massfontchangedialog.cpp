/*
 * Lets the user pick one font and tick the web font families that should get it. The check boxes
 * are built from the GetFontFamilies table, so a family added there appears here as well. The
 * dialog applies nothing: after it is accepted, the caller reads GetFont and GetFamilies.
 */
#include "massfontchangedialog.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include "fontchooserwidget.h"
#include "fontfamilies.h"

namespace Velnor::Util
{
	MassFontChangeDialog::MassFontChangeDialog (const QFont& font,
			const QList<QWebSettings::FontFamily>& families, QWidget *parent)
	: QDialog { parent }
	, FontChooser_ { new FontChooserWidget }
	{
		setObjectName ("MassFontChangeDialog");
		resize (400, 199);
		setWindowTitle (tr ("Change fonts"));

		const auto layout = new QVBoxLayout { this };
		layout->setObjectName ("verticalLayout");
		FontChooser_->setObjectName ("FontChooser_");
		layout->addWidget (FontChooser_);

		for (const auto& info : GetFontFamilies ())
		{
			const auto box = new QCheckBox { info.BoxText_ };
			// Ticks the families the caller passed in; the others start unticked but can still be
			// chosen.
			box->setChecked (families.contains (info.Family_));
			layout->addWidget (box);
			BoxByFamily_ [info.Family_] = box;
		}
		layout->addItem (new QSpacerItem { 20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding });

		const auto buttons = new QDialogButtonBox { QDialogButtonBox::Ok | QDialogButtonBox::Cancel };
		buttons->setObjectName ("buttonBox");
		buttons->setOrientation (Qt::Horizontal);
		layout->addWidget (buttons);
		connect (buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
		connect (buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

		FontChooser_->SetFont (font);
	}

	QFont MassFontChangeDialog::GetFont () const
	{
		return FontChooser_->GetFont ();
	}

	QList<QWebSettings::FontFamily> MassFontChangeDialog::GetFamilies () const
	{
		QList<QWebSettings::FontFamily> result;
		// Walks a hash, so the families come in no particular order and not in that of the form.
		for (auto i = BoxByFamily_.begin (); i != BoxByFamily_.end (); ++i)
			if ((*i)->isChecked ())
				result << i.key ();
		return result;
	}
}
