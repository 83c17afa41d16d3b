#pragma once

#include <QUrl>
#include <xsd/namedsettingsmanager.h>

namespace Velnor::Cumbrel::Brunnel
{
	/** The back-end's settings, in the store "<application>_Cumbrel_Brunnel": the
	 * application's registration with the service ("ClientID", "ClientSecret", on the
	 * settings page) and the service's addresses ("WebHost", "ApiHost").
	 */
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
		Q_OBJECT
	public:
		XmlSettingsManager ();

		QString GetClientID ();
		QString GetClientSecret ();

		/** Where the service's pages are; https only. */
		QUrl GetWebHost ();
		/** Where the service's API is; https only. */
		QUrl GetApiHost ();
		/** Where file contents go up and come down ("ContentHost"); https only. */
		QUrl GetContentHost ();
		/** Where the Public folder's files are ("PublicHost"); https only. */
		QUrl GetPublicHost ();
	private:
		QUrl GetHost (const QString& key, const QUrl& fallback);
	};
}
