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

	void ItemHandlerCheckbox::Handle (const QDomElement& item, QWidget *page)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto box = new QCheckBox { Dialog_->GetLabel (item) };
		Dialog_->SetTooltip (box, item);
		box->setObjectName (item.attribute ("property"));

		const auto& value = Dialog_->GetValue (item);
		box->setCheckState (value.toBool () ? Qt::Checked : Qt::Unchecked);

		connect (box,
				SIGNAL (stateChanged (int)),
				this,
				SLOT (updatePreferences ()));

		MarkEditor (box, QStringList { box->text () });

		layout->addWidget (box, layout->rowCount (), 0, 1, 2, Qt::AlignTop);
	}

	void ItemHandlerCheckbox::SetValue (QWidget *editor, const QVariant& value) const
	{
		const auto box = EditorAs<QCheckBox> (editor, VELNOR_FUNC_INFO, "not a QCheckBox");
		if (!box)
			return;
		box->setCheckState (value.toBool () ? Qt::Checked : Qt::Unchecked);
	}

	QVariant ItemHandlerCheckbox::GetObjectValue (QObject *editor) const
	{
		const auto box = EditorAs<QCheckBox> (editor, VELNOR_FUNC_INFO, "not a QCheckBox");
		if (!box)
			return {};
		return box->checkState () == Qt::Checked;
	}
}
