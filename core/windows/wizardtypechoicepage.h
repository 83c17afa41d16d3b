#pragma once

#include <QWizardPage>
#include "windows/startupwizard.h"

class QRadioButton;

namespace Velnor
{
	/** The first page of the start-up wizard when some pages are advanced ones:
	 * a basic or an advanced setup.
	 */
	class WizardTypeChoicePage : public QWizardPage
	{
		Q_OBJECT

		QRadioButton *BasicSetup_;
		QRadioButton *AdvancedSetup_;
	public:
		explicit WizardTypeChoicePage (QWidget *parent = nullptr);

		StartupWizard::Type GetChosenType () const;
	private slots:
		void handleButtonToggled ();
	signals:
		void chosenTypeChanged (Velnor::StartupWizard::Type type);
	};
}
