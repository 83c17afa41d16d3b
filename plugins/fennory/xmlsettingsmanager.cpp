/*
 * Builds the settings manager by passing "Fennory" to its base class.
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Fennory
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Fennory" }
	{
	}
}
