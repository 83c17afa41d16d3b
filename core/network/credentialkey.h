#pragma once

#include <QString>

class QUrl;
class QNetworkProxy;

namespace Velnor
{
	/** The key under which credentials of a site's realm are kept: scheme,
	 * host, port and realm, so that no other site is offered them.
	 */
	QString MakeSiteCredentialKey (const QUrl& url, const QString& realm);

	/** The same for a proxy's realm.
	 */
	QString MakeProxyCredentialKey (const QNetworkProxy& proxy, const QString& realm);
}
