/*
 * Creates the single settings manager on the first call of Instance and returns the same object
 * afterwards.
 */
#include "shell/xmlsettingsmanager.h"

namespace Velnor
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { {}, false, nullptr }
	{
	}

	XmlSettingsManager& XmlSettingsManager::Instance ()
	{
		static XmlSettingsManager manager;
		return manager;
	}
}
