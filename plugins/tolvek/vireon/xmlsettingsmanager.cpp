/*
 * Gives the shared settings base class the plug-in's name, "Tolvek_Vireon".
 */
#include "xmlsettingsmanager.h"

namespace Velnor::Tolvek::Vireon
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Tolvek_Vireon" }
	{
	}
}
