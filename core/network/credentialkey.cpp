/*
 * Builds credential keys as single strings, evening out host case and default port so that
 * equivalent site addresses share a key.
 */
#include "network/credentialkey.h"
#include <QNetworkProxy>
#include <QUrl>

namespace Velnor
{
	namespace
	{
		// This form of arg fills all four places in one pass, so a percent sign in a realm is not
		// taken for a placeholder.
		QString MakeKey (const QString& scheme, const QString& host, int port, const QString& realm)
		{
			return QStringLiteral ("%1://%2:%3 %4").arg (scheme, host.toLower (), QString::number (port), realm);
		}

		int GetDefaultPort (const QString& scheme)
		{
			if (scheme == "http")
				return 80;
			if (scheme == "https")
				return 443;
			return -1;
		}
	}

	QString MakeSiteCredentialKey (const QUrl& url, const QString& realm)
	{
		const auto& scheme = url.scheme ().toLower ();
		// Host EXAMPLE under https without a port, realm Mail, gives a key ending in "example:443
		// Mail", the same as when 443 is written out.
		return MakeKey (scheme, url.host (QUrl::FullyDecoded), url.port (GetDefaultPort (scheme)), realm);
	}

	QString MakeProxyCredentialKey (const QNetworkProxy& proxy, const QString& realm)
	{
		QString scheme;
		switch (proxy.type ())
		{
		case QNetworkProxy::Socks5Proxy:
			scheme = "proxy-socks5";
			break;
		case QNetworkProxy::FtpCachingProxy:
			scheme = "proxy-ftp";
			break;
		default:
			scheme = "proxy-http";
			break;
		}
		return MakeKey (scheme, proxy.hostName (), proxy.port (), realm);
	}
}
