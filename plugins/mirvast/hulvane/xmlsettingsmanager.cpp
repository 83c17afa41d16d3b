/*
 * Keeps the night mode's settings in one instance, created on first use of Instance().
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Mirvast::HULVANE
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Mirvast_HULVANE" }
	{
	}

	XmlSettingsManager& XmlSettingsManager::Instance ()
	{
		static XmlSettingsManager manager;
		return manager;
	}
}
