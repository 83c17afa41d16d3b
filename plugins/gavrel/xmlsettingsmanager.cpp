/*
 * Passes the fixed name "Gavrel" to the base class.
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Gavrel
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Gavrel" }
	{
	}
}
