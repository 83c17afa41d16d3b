/*
 * Puts a button for a "pushbutton" item into the page's grid; it holds no value, and its release
 * goes to the dialog's handlePushButtonReleased() instead of updatePreferences().
 */
#include "itemhandlerpushbutton.h"
#include <QGridLayout>
#include <QPushButton>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	bool ItemHandlerPushButton::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "pushbutton";
	}

	void ItemHandlerPushButton::Handle (const QDomElement& item, QWidget *page, const QVariant&)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto button = new QPushButton { Dialog_ };
		button->setObjectName (item.attribute ("name"));
		button->setText (Dialog_->GetLabel (item));
		// One row high and two columns wide, as there is no separate label.
		layout->addWidget (button, layout->rowCount (), 0, 1, 2);

		connect (button,
				SIGNAL (released ()),
				Dialog_,
				SLOT (handlePushButtonReleased ()));

		button->setProperty ("SearchTerms", button->text ());
	}
}
