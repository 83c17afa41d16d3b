#pragma once

#include <functional>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QUrl>
#include <tests/support/loopbackhttpserver.h>

namespace Velnor::TestSupport
{
	/** An OAuth 1.0a service provider on a LoopbackHttpServer.
	 *
	 * Endpoints: "/oauth/request_token" (POST, signed by the consumer, with oauth_callback),
	 * "/oauth/authorize?oauth_token=..." (a page whose "Allow" link leads to the callback
	 * with the verifier, or shows it for "oob"), "/oauth/access_token" (POST, signed with
	 * the request token and oauth_verifier) and every path under the resource prefix
	 * ("/api/" unless set), which answers requests signed with an access token: with the
	 * resource handler when one is set, otherwise with "authorized <token>". Responses set
	 * on the server (GetServer ().SetResponse) answer their paths unsigned, like a service's
	 * static files. Over TLS the signed base string URI is https.
	 *
	 * Every request is checked by the rules of RFC 5849: HMAC-SHA1 over the parameters of
	 * the query, the Authorization header and a form body (repeated names kept and sorted
	 * by value), a known consumer and token, a nonce used once. A bad signature or an
	 * unknown key gives 401, a missing, repeated or unsupported protocol parameter 400;
	 * the body is "oauth_problem=<problem>".
	 */
	class LoopbackOAuth1Service : public QObject
	{
		Q_OBJECT
	public:
		using Params_t = QList<QPair<QByteArray, QByteArray>>;

		/** Answers a signed request for a resource; params are the decoded
		 * parameters of the query, the header and a form body.
		 */
		using ResourceHandler_f = std::function<LoopbackHttpServer::Response (const LoopbackHttpServer::Request&,
				const Params_t& params)>;

		struct TokenPair
		{
			QByteArray Token_;
			QByteArray Secret_;
		};

		/** Whether an xAuth request's user name and password let it have an access token. */
		using XAuthCheck_f = std::function<bool (const QByteArray& username, const QByteArray& password)>;
	private:
		LoopbackHttpServer Server_;
		QByteArray ResourcePrefix_ = "/api/";
		ResourceHandler_f ResourceHandler_;
		const QByteArray ConsumerKey_;
		const QByteArray ConsumerSecret_;

		struct RequestToken
		{
			QByteArray Secret_;
			QByteArray Callback_;
			QByteArray Verifier_;
		};
		QHash<QByteArray, RequestToken> RequestTokens_;
		QHash<QByteArray, QByteArray> AccessTokens_;
		QSet<QByteArray> Nonces_;
		QList<QByteArray> Problems_;
		int Issued_ = 0;
		XAuthCheck_f XAuthCheck_;
	public:
		LoopbackOAuth1Service (const QByteArray& consumerKey, const QByteArray& consumerSecret,
				QObject *parent = nullptr);
		LoopbackOAuth1Service (const QByteArray& consumerKey, const QByteArray& consumerSecret,
				LoopbackHttpServer::Transport transport, QObject *parent = nullptr);

		/** The path prefix of the protected resources, like "/1.1/". */
		void SetResourcePrefix (const QByteArray& prefix);
		void SetResourceHandler (ResourceHandler_f handler);

		/** Lets "/oauth/access_token" issue access tokens by xAuth: to a POST signed by the
		 * consumer alone (no token, no verifier) with "x_auth_mode" "client_auth", whose
		 * "x_auth_username" and "x_auth_password" (empty when absent) the check accepts.
		 * Refused: by the check or without one, 401 "permission_denied"; over plain HTTP,
		 * 400 "ssl_required"; another mode or a token, 400 "parameter_rejected".
		 */
		void SetXAuthCheck (XAuthCheck_f check);

		bool Start ();
		LoopbackHttpServer& GetServer ();

		QUrl GetRequestTokenUrl () const;
		QUrl GetAuthorizeUrl () const;
		QUrl GetAccessTokenUrl () const;
		/** A protected resource under the resource prefix. */
		QUrl GetApiUrl (const QString& pathAndQuery) const;

		/** Issues an access token directly, as if a whole flow had run. */
		TokenPair IssueAccessToken ();

		/** The problems of the refused requests, in order ("signature_invalid"...). */
		const QList<QByteArray>& GetProblems () const;

		/** The parameters of the request the signature covers (RFC 5849, 3.4.1.3.1), decoded,
		 * without oauth_signature and realm; false if a protocol parameter repeats.
		 */
		static bool CollectParameters (const LoopbackHttpServer::Request&, Params_t& params);
		/** The signature base string (RFC 5849, 3.4.1): method, base string URI, normalised parameters. */
		static QByteArray BaseString (const QByteArray& method, const QByteArray& baseUri, const Params_t& params);
		/** The HMAC-SHA1 signature, base64, of the base string. */
		static QByteArray SignHmacSha1 (const QByteArray& baseString,
				const QByteArray& consumerSecret, const QByteArray& tokenSecret);
	private:
		LoopbackHttpServer::Response Handle (const LoopbackHttpServer::Request&);
		LoopbackHttpServer::Response Refuse (int status, const QByteArray& problem);
		QByteArray NewToken (const char *kind);
	};
}
