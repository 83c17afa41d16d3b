/*
 * Sets up a settings manager under the fixed name "Lumbrick".
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Lumbrick
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Lumbrick" }
	{
	}
}
