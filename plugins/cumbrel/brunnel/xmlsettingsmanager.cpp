/*
 * Reads the application's registration and the service's addresses from the settings store, anew
 * on each call. The address getters all go through GetHost, which puts the built-in address in
 * place of one that is not https.
 */
#include "xmlsettingsmanager.h"
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Cumbrel::Brunnel
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Cumbrel_Brunnel" }
	{
	}

	QString XmlSettingsManager::GetClientID ()
	{
		return Property ("ClientID", QString {}).toString ();
	}

	QString XmlSettingsManager::GetClientSecret ()
	{
		return Property ("ClientSecret", QString {}).toString ();
	}

	QUrl XmlSettingsManager::GetWebHost ()
	{
		return GetHost ("WebHost", QUrl { "https://www.dropbox.com" });
	}

	QUrl XmlSettingsManager::GetApiHost ()
	{
		return GetHost ("ApiHost", QUrl { "https://api.dropbox.com" });
	}

	QUrl XmlSettingsManager::GetContentHost ()
	{
		return GetHost ("ContentHost", QUrl { "https://api-content.dropbox.com" });
	}

	QUrl XmlSettingsManager::GetPublicHost ()
	{
		return GetHost ("PublicHost", QUrl { "https://dl.dropboxusercontent.com" });
	}

	QUrl XmlSettingsManager::GetHost (const QString& key, const QUrl& fallback)
	{
		const QUrl host { Property (key, fallback.toString ()).toString () };
		// The token and the client secret travel to these addresses.
		if (host.scheme () != "https" || host.host ().isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "not an https address for"
					<< key
					<< host
					<< "; using"
					<< fallback;
			return fallback;
		}
		return host;
	}
}
