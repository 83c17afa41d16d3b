/*
 * Keeps the object name of the checked button in Value_. AddButton() sets it for an initially
 * checked button; handleToggled() sets it when the choice changes later, by the user or
 * SetValue(), and then announces it.
 */
#include "radiogroup.h"
#include <util/util/signature.h>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace Velnor
{
	RadioGroup::RadioGroup (QWidget *parent)
	: QWidget { parent }
	, Group_ { new QButtonGroup { this } }
	{
		new QVBoxLayout { this };
	}

	void RadioGroup::AddButton (QRadioButton *button, bool checked)
	{
		if (checked)
			Value_ = button->objectName ();
		// Checked before the connection below, so adding a default button emits no valueChanged().
		button->setChecked (checked);
		Group_->addButton (button);
		layout ()->addWidget (button);
		connect (button,
				&QRadioButton::toggled,
				this,
				&RadioGroup::handleToggled);
	}

	QString RadioGroup::GetValue () const
	{
		return Value_;
	}

	void RadioGroup::SetValue (const QString& name)
	{
		// findChild () with an empty name would match any button.
		const auto button = name.isEmpty () ?
				nullptr :
				findChild<QRadioButton*> (name);
		if (!button)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "could not find button for"
					<< name;
			return;
		}

		button->setChecked (true);
	}

	void RadioGroup::handleToggled (bool on)
	{
		// A switch toggles two buttons, the old one off and the new one on; only the second
		// counts.
		if (!on)
			return;

		Value_ = sender ()->objectName ();
		emit valueChanged ();
	}
}
