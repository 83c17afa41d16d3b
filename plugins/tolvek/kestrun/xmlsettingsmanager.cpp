#include "xmlsettingsmanager.h"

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
}
