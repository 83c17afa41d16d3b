/*
 * Builds a checkbox for an item and converts between its state and a boolean. The page must
 * already have a QGridLayout.
 */
#include "itemhandlercheckbox.h"
#include <util/util/signature.h>
#include <QCheckBox>
#include <QGridLayout>
#include <QtDebug>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	bool ItemHandlerCheckbox::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "checkbox";
	}

	void ItemHandlerCheckbox::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto box = new QCheckBox { Dialog_->GetLabel (item) };
		Dialog_->SetTooltip (box, item);
		box->setObjectName (item.attribute ("property"));

		// The state is set before the signal is connected, so showing the initial value is not
		// recorded as an edit.
		box->setCheckState (value.toBool () ? Qt::Checked : Qt::Unchecked);

		connect (box,
				SIGNAL (stateChanged (int)),
				this,
				SLOT (updatePreferences ()));

		MarkEditor (box, QStringList { box->text () });

		// The box carries its own label text, so it spans both the label and the editor column.
		layout->addWidget (box, layout->rowCount (), 0, 1, 2, Qt::AlignTop);
	}

	void ItemHandlerCheckbox::Show (QCheckBox *box, const QVariant& value) const
	{
		box->setCheckState (value.toBool () ? Qt::Checked : Qt::Unchecked);
	}

	QVariant ItemHandlerCheckbox::Read (QCheckBox *box) const
	{
		return box->checkState () == Qt::Checked;
	}
}
