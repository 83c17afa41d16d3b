/*
 * Builds a wizard page with two radio buttons and reports the choice as a StartupWizard type. A
 * toggle of either button reaches handleButtonToggled, which reads the state through GetChosenType
 * and emits it.
 */
#include "windows/wizardtypechoicepage.h"
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Velnor
{
	WizardTypeChoicePage::WizardTypeChoicePage (QWidget *parent)
	: QWizardPage { parent }
	, BasicSetup_ { new QRadioButton { tr ("Basic setup") } }
	, AdvancedSetup_ { new QRadioButton { tr ("Advanced setup") } }
	{
		setObjectName ("WizardTypeChoicePage");
		resize (400, 300);
		setWindowTitle (tr ("WizardPage"));
		setTitle (tr ("Select wizard type"));
		setSubTitle (tr ("Select the complexity level of options you would like to set during this startup wizard."));

		BasicSetup_->setObjectName ("BasicSetup_");
		// Checked before the signals are connected, so building the page emits no
		// chosenTypeChanged.
		BasicSetup_->setChecked (true);
		AdvancedSetup_->setObjectName ("AdvancedSetup_");

		// Installed on the page, the layout makes it the parent of both buttons, which owns them
		// and makes them exclude each other.
		const auto layout = new QVBoxLayout { this };
		layout->setObjectName ("verticalLayout");
		layout->addItem (new QSpacerItem { 20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding });
		layout->addWidget (BasicSetup_);
		layout->addWidget (AdvancedSetup_);
		layout->addItem (new QSpacerItem { 20, 115, QSizePolicy::Minimum, QSizePolicy::Expanding });

		// A change of choice toggles both buttons, one on and one off, so chosenTypeChanged is
		// emitted twice.
		for (const auto button : { BasicSetup_, AdvancedSetup_ })
			connect (button,
					&QRadioButton::toggled,
					this,
					&WizardTypeChoicePage::handleButtonToggled);
	}

	StartupWizard::Type WizardTypeChoicePage::GetChosenType () const
	{
		return BasicSetup_->isChecked () ? StartupWizard::Basic : StartupWizard::Advanced;
	}

	void WizardTypeChoicePage::handleButtonToggled ()
	{
		emit chosenTypeChanged (GetChosenType ());
	}
}
