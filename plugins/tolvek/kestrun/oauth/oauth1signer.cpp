/*
 * Builds OAuth 1.0a signatures with free functions that share no state. MakeProtocolParameters
 * drives the chain: it merges protocol and request parameters, SignatureBaseString joins the
 * method, address and normalised parameters, and Sign hashes the result under both secrets.
 * AuthorizationHeader and FormEncode then write parameters out with the same Encode, so what is
 * sent matches what was signed.
 */
#include "oauth1signer.h"
#include <algorithm>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QVector>

namespace Velnor::Tolvek::Kestrun::OAuth1Signer
{
	QByteArray Encode (const QString& text)
	{
		// QUrl's unreserved set is exactly RFC 3986's.
		return QUrl::toPercentEncoding (text);
	}

	namespace
	{
		QVector<QPair<QByteArray, QByteArray>> EncodedPairs (const OAuthParameters& params)
		{
			QVector<QPair<QByteArray, QByteArray>> pairs;
			pairs.reserve (params.size ());
			for (auto i = params.begin (); i != params.end (); ++i)
				pairs.append ({ Encode (i.key ()), Encode (i.value ()) });
			return pairs;
		}
	}

	QByteArray NormaliseParameters (const OAuthParameters& params)
	{
		auto pairs = EncodedPairs (params);
		// Sorting has to follow encoding, because the order is that of the encoded bytes. QPair
		// compares names first and then values, so a=2 and a=1 give "a=1&a=2".
		std::sort (pairs.begin (), pairs.end ());

		QByteArray result;
		for (const auto& pair : pairs)
		{
			if (!result.isEmpty ())
				result += '&';
			result += pair.first + '=' + pair.second;
		}
		return result;
	}

	QByteArray BaseStringUri (const QUrl& url)
	{
		const auto& scheme = url.scheme ().toLower ();
		auto result = scheme.toUtf8 () + "://" + url.host ().toLower ().toUtf8 ();
		const auto port = url.port ();
		// An https address on 443 loses its port, while http on 443 keeps ":443".
		const bool defaultPort = port == -1 ||
				(scheme == "http" && port == 80) ||
				(scheme == "https" && port == 443);
		if (!defaultPort)
			result += ':' + QByteArray::number (port);
		const auto& path = url.path (QUrl::FullyEncoded).toUtf8 ();
		result += path.isEmpty () ? QByteArray { "/" } : path;
		return result;
	}

	QByteArray SignatureBaseString (const QByteArray& method,
			const QUrl& url, const OAuthParameters& params)
	{
		// The parameters are encoded a second time here, which leaves the '&' between the three
		// parts as the separators: "a=1&b=2" becomes "a%3D1%26b%3D2".
		return method.toUpper () + '&' +
				Encode (QString::fromUtf8 (BaseStringUri (url))) + '&' +
				Encode (QString::fromUtf8 (NormaliseParameters (params)));
	}

	QByteArray Sign (const QByteArray& baseString,
			const QString& consumerSecret, const QString& tokenSecret)
	{
		// The '&' stays even when the token secret is empty, as in the request for temporary
		// credentials.
		const auto& key = Encode (consumerSecret) + '&' + Encode (tokenSecret);
		return QMessageAuthenticationCode::hash (baseString, key, QCryptographicHash::Sha1).toBase64 ();
	}

	OAuthParameters MakeProtocolParameters (const QByteArray& method,
			const QUrl& url,
			const OAuthParameters& requestParams,
			const OAuthCredentials& credentials,
			const OAuthParameters& extraProtocol,
			const QString& nonce,
			const QString& timestamp)
	{
		OAuthParameters protocol = extraProtocol;
		// Inserting into a QMultiMap adds and does not replace, so extraProtocol must not carry
		// any of the names set here, or they would go out twice.
		protocol.insert ("oauth_consumer_key", credentials.ConsumerKey_);
		protocol.insert ("oauth_nonce", nonce);
		protocol.insert ("oauth_signature_method", "HMAC-SHA1");
		protocol.insert ("oauth_timestamp", timestamp);
		protocol.insert ("oauth_version", "1.0");
		if (!credentials.Token_.isEmpty ())
			protocol.insert ("oauth_token", credentials.Token_);

		// Request parameters are signed but kept out of the returned map. The signature is
		// inserted last, as it cannot cover itself.
		auto all = requestParams;
		for (auto i = protocol.begin (); i != protocol.end (); ++i)
			all.insert (i.key (), i.value ());

		const auto& base = SignatureBaseString (method, url, all);
		protocol.insert ("oauth_signature",
				QString::fromLatin1 (Sign (base, credentials.ConsumerSecret_, credentials.TokenSecret_)));
		return protocol;
	}

	QByteArray AuthorizationHeader (const OAuthParameters& protocolParams)
	{
		QByteArray result = "OAuth ";
		bool first = true;
		for (const auto& pair : EncodedPairs (protocolParams))
		{
			if (!first)
				result += ", ";
			first = false;
			result += pair.first + "=\"" + pair.second + '"';
		}
		return result;
	}

	QByteArray FormEncode (const OAuthParameters& params)
	{
		QByteArray result;
		for (const auto& pair : EncodedPairs (params))
		{
			if (!result.isEmpty ())
				result += '&';
			result += pair.first + '=' + pair.second;
		}
		return result;
	}
}
