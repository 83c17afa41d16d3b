#pragma once

#include <QNetworkAccessManager>

namespace Velnor
{
	/** The core's network access manager. Cookies, cache, authentication
	 * and request hooks come with their own components.
	 */
	class NetworkAccessManager : public QNetworkAccessManager
	{
		Q_OBJECT
	public:
		explicit NetworkAccessManager (QObject *parent = nullptr);

		/** Drops every cookie of the jar.
		 */
		void ClearCookies ();
	signals:
		void error (const QString& text);
	};
}
