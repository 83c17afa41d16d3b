/*
 * Translates between the key of the one known service and its handshake URL, by exact comparison
 * in both directions, with a logged warning and a fallback when there is no match.
 */
#include "servicecatalogue.h"
#include <QtDebug>

namespace Velnor::Tollamer
{
	const QString ServiceCatalogue::DefaultKey = "libre.fm";
	const QUrl ServiceCatalogue::DefaultHandshakeUrl { "http://turtle.libre.fm/" };

	ServiceCatalogue::ServiceCatalogue (const QString& key, const QUrl& handshakeUrl)
	: Key_ { key }
	, HandshakeUrl_ { handshakeUrl }
	{
	}

	const QString& ServiceCatalogue::GetKey () const
	{
		return Key_;
	}

	QUrl ServiceCatalogue::ServiceToUrl (const QString& key) const
	{
		if (key == Key_)
			return HandshakeUrl_;

		qWarning () << Q_FUNC_INFO
				<< "unknown service"
				<< key;
		return {};
	}

	QString ServiceCatalogue::UrlToService (const QUrl& url) const
	{
		if (url == HandshakeUrl_)
			return Key_;

		qWarning () << Q_FUNC_INFO
				<< "unknown url"
				<< url;
		// The empty URL that ServiceToUrl gives for an unknown key has an empty host, so the
		// result is then empty too.
		return url.host ();
	}
}
