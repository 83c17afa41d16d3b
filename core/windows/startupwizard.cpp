#include "windows/startupwizard.h"

namespace Velnor
{
	StartupWizard::StartupWizard (QObject *parent)
	: QObject { parent }
	{
	}
}
