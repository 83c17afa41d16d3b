/*
 * Gives the plugin one shared settings object, with defaults and bounds applied at each read.
 */
#include "xmlsettingsmanager.h"
#include <algorithm>

namespace Velnor::Tolvek::Kestrun
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Kestrun" }
	{
	}

	XmlSettingsManager& XmlSettingsManager::Instance ()
	{
		static XmlSettingsManager manager;
		return manager;
	}

	QString XmlSettingsManager::GetApiHost ()
	{
		return Property ("api_host", QString { "api.twitter.com" }).toString ();
	}

	QString XmlSettingsManager::GetWebHost ()
	{
		return Property ("web_host", QString { "twitter.com" }).toString ();
	}

	int XmlSettingsManager::GetPollSeconds ()
	{
		// A setting of 5 gives 15 and 9000 gives 3600; text that is no number converts to 0 and so
		// gives 15.
		return std::clamp (Property ("timer", 60).toInt (), 15, 3600);
	}

	int XmlSettingsManager::GetAdditionalTwits ()
	{
		return std::clamp (Property ("additional_twits", 20).toInt (), 1, 200);
	}
}
