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

	void ItemHandlerGroupbox::Handle (const QDomElement& item, QWidget *page)
	{
		const auto box = new QGroupBox { Dialog_->GetLabel (item) };
		box->setObjectName (item.attribute ("property"));

		const auto boxLayout = new QGridLayout { box };
		boxLayout->setContentsMargins (2, 2, 2, 2);

		box->setCheckable (true);
		box->setChecked (Dialog_->GetValue (item).toBool ());

		connect (box,
				SIGNAL (toggled (bool)),
				this,
				SLOT (updatePreferences ()));
		MarkEditor (box, box->title ());

		Dialog_->ParseContainer (item, box);

		const auto layout = qobject_cast<QGridLayout*> (page->layout ());
		layout->addWidget (box, layout->rowCount (), 0, 1, 2);
	}

	void ItemHandlerGroupbox::SetValue (QWidget *editor, const QVariant& value) const
	{
		const auto box = EditorAs<QGroupBox> (editor, VELNOR_FUNC_INFO, "not a QGroupBox");
		if (!box)
			return;
		box->setChecked (value.toBool ());
	}

	QVariant ItemHandlerGroupbox::GetObjectValue (QObject *editor) const
	{
		const auto box = EditorAs<QGroupBox> (editor, VELNOR_FUNC_INFO, "not a QGroupBox");
		if (!box)
			return {};
		return box->isChecked ();
	}
}
