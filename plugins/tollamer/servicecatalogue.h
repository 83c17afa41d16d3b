#pragma once

#include <QString>
#include <QUrl>

namespace Velnor::Tollamer
{
	/** The one known service: its key (the domain name users see) and handshake URL. */
	class ServiceCatalogue
	{
		const QString Key_;
		const QUrl HandshakeUrl_;
	public:
		static const QString DefaultKey;
		static const QUrl DefaultHandshakeUrl;

		ServiceCatalogue (const QString& key, const QUrl& handshakeUrl);

		const QString& GetKey () const;

		/** The handshake URL of the key; empty, after a warning, for another key. */
		QUrl ServiceToUrl (const QString& key) const;

		/** The key of the handshake URL; another URL's host, after a warning. */
		QString UrlToService (const QUrl& url) const;
	};
}
