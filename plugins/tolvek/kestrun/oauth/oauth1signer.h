#pragma once

#include <QByteArray>
#include <QMultiMap>
#include <QString>
#include <QUrl>

namespace Velnor::Tolvek::Kestrun
{
	/** Request parameters; a name may repeat.
	 */
	using OAuthParameters = QMultiMap<QString, QString>;

	/** The credentials a request is signed with; the token pair may be empty.
	 */
	struct OAuthCredentials
	{
		QString ConsumerKey_;
		QString ConsumerSecret_;
		QString Token_;
		QString TokenSecret_;
	};

	/** HMAC-SHA1 signatures of OAuth 1.0a (RFC 5849).
	 */
	namespace OAuth1Signer
	{
		/** RFC 3986 percent-encoding: everything but ALPHA, DIGIT and "-._~".
		 */
		QByteArray Encode (const QString& text);

		/** The normalised parameters: encoded, sorted by name and then by value, joined.
		 */
		QByteArray NormaliseParameters (const OAuthParameters& params);

		/** The base string URI: scheme and host in lower case, default port dropped,
		 * no query or fragment.
		 */
		QByteArray BaseStringUri (const QUrl& url);

		QByteArray SignatureBaseString (const QByteArray& method,
				const QUrl& url, const OAuthParameters& params);

		/** The base64 HMAC-SHA1 of the base string under the two secrets.
		 */
		QByteArray Sign (const QByteArray& baseString,
				const QString& consumerSecret, const QString& tokenSecret);

		/** The oauth_* protocol parameters of a request, with its signature.
		 *
		 * requestParams are the query and form parameters that are signed alongside;
		 * extraProtocol are further oauth_* parameters (oauth_callback, oauth_verifier).
		 */
		OAuthParameters MakeProtocolParameters (const QByteArray& method,
				const QUrl& url,
				const OAuthParameters& requestParams,
				const OAuthCredentials& credentials,
				const OAuthParameters& extraProtocol,
				const QString& nonce,
				const QString& timestamp);

		/** The "Authorization" header value of the protocol parameters.
		 */
		QByteArray AuthorizationHeader (const OAuthParameters& protocolParams);

		/** The parameters as an application/x-www-form-urlencoded body or query.
		 */
		QByteArray FormEncode (const OAuthParameters& params);
	}
}
