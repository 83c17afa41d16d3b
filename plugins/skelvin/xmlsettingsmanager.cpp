/*
 * Ties the shared settings manager to the store name "Skelvin".
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Skelvin
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Skelvin" }
	{
	}
}
