/*
 * Gives the base settings manager its name, "Wendmark", and nothing else.
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Wendmark
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Wendmark" }
	{
	}
}
