#pragma once

#include <QList>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QWizardPage;

namespace Velnor
{
	/** A plug-in with pages of questions for the start-up wizard.
	 *
	 * A page tells how advanced it is by its int property "WizardType" (0 basic,
	 * 1 advanced; missing reads as 0). The wizard gives each page its id in the
	 * property "PageID", and a page may set the wizard's bool property
	 * "NeedsRestart" to have the program restarted once the wizard is accepted.
	 */
	class IStartupWizard
	{
	public:
		virtual ~IStartupWizard () {}

		/** The pages, made anew; the wizard takes them.
		 */
		virtual QList<QWizardPage*> GetWizardPages () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IStartupWizard, VELNOR_IID_ISTARTUPWIZARD)
