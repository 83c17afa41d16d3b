/*
 * Turns a "radio" item into a titled box of radio buttons, one for each "option" child. The value
 * is the "name" of the chosen option, which travels as the button's object name through the
 * RadioGroup that Show() and Read() work on.
 */
#include "itemhandlerradio.h"
#include <util/util/signature.h>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtDebug>
#include <xsd/radiogroup.h>
#include <xsd/xmlsettingsdialog.h>

namespace Velnor
{
	bool ItemHandlerRadio::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "radio";
	}

	void ItemHandlerRadio::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());

		const auto group = new RadioGroup { Dialog_ };
		group->setObjectName (item.attribute ("property"));

		QStringList terms;
		for (auto option = item.firstChildElement ("option");
				!option.isNull ();
				option = option.nextSiblingElement ("option"))
		{
			const auto button = new QRadioButton { Dialog_->GetLabel (option) };
			terms << button->text ();
			Dialog_->SetTooltip (button, option);
			// Must be set before AddButton(), which takes the object name as the group's value if
			// the option is the default.
			button->setObjectName (option.attribute ("name"));
			group->AddButton (button,
					option.hasAttribute ("default") && option.attribute ("default") == "true");
		}

		// Overrides the default choice if value names an option; otherwise the default button
		// stays checked. Done before the connection below, so it does not reach
		// updatePreferences().
		group->SetValue (value.toString ());

		connect (group,
				SIGNAL (valueChanged ()),
				this,
				SLOT (updatePreferences ()));

		const auto box = new QGroupBox { Dialog_->GetLabel (item) };
		const auto boxLayout = new QVBoxLayout;
		box->setLayout (boxLayout);
		boxLayout->addWidget (group);
		terms << box->title ();

		MarkEditor (group, terms);

		layout->addWidget (box, layout->rowCount (), 0);
	}

	void ItemHandlerRadio::Show (RadioGroup *group, const QVariant& value) const
	{
		group->SetValue (value.toString ());
	}

	QVariant ItemHandlerRadio::Read (RadioGroup *group) const
	{
		return group->GetValue ();
	}
}
