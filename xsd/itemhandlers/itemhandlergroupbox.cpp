/*
 * Turns a checkable group box into a boolean setting that also holds further items. Handle () sets
 * the box up, then has the dialog parse the item's children into it.
 */
#include "itemhandlergroupbox.h"
#include <util/util/signature.h>
#include <QGroupBox>
#include <QGridLayout>
#include <QtDebug>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	bool ItemHandlerGroupbox::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "groupbox" &&
				item.attribute ("checkable") == "true";
	}

	void ItemHandlerGroupbox::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto box = new QGroupBox { Dialog_->GetLabel (item) };
		box->setObjectName (item.attribute ("property"));

		// Must exist before ParseContainer () runs, since handlers like this one fetch the page's
		// layout as a QGridLayout.
		const auto boxLayout = new QGridLayout { box };
		boxLayout->setContentsMargins (2, 2, 2, 2);

		box->setCheckable (true);
		box->setChecked (value.toBool ());

		connect (box,
				SIGNAL (toggled (bool)),
				this,
				SLOT (updatePreferences ()));
		MarkEditor (box, box->title ());

		Dialog_->ParseContainer (item, box);

		const auto layout = qobject_cast<QGridLayout*> (page->layout ());
		// Spans both columns, which other items use for label and editor.
		layout->addWidget (box, layout->rowCount (), 0, 1, 2);
	}

	void ItemHandlerGroupbox::Show (QGroupBox *box, const QVariant& value) const
	{
		box->setChecked (value.toBool ());
	}

	QVariant ItemHandlerGroupbox::Read (QGroupBox *box) const
	{
		return box->isChecked ();
	}
}
