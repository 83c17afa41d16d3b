/*
 * Ties the settings manager to the store name "Tollamer".
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Tollamer
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Tollamer" }
	{
	}
}
