/*
 * Creates the settings manager on the first Instance () call and returns that same object
 * afterwards.
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Tolvek::Vossic
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Tolvek_Vossic" }
	{
	}

	XmlSettingsManager& XmlSettingsManager::Instance ()
	{
		static XmlSettingsManager manager;
		return manager;
	}
}
