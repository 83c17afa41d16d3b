/*
 * Gives the speed dial one shared settings object, constructed on the first Instance call.
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Mirvast::Tessit
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Mirvast_Tessit" }
	{
	}

	XmlSettingsManager& XmlSettingsManager::Instance ()
	{
		static XmlSettingsManager manager;
		return manager;
	}
}
