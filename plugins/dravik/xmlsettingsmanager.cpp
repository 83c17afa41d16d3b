/*
 * One settings object for the plugin, made at the first Instance() call.
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Dravik
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Dravik" }
	{
	}

	XmlSettingsManager& XmlSettingsManager::Instance ()
	{
		static XmlSettingsManager manager;
		return manager;
	}
}
