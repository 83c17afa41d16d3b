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
	/** An OAuth 2 authorisation server with one registered client on a LoopbackHttpServer.
	 *
	 * "/authorize" (GET: response_type "code" or "token", client_id, redirect_uri, scope,
	 * state) sends the user agent to the client's redirect address with a code in the
	 * query or a token in the fragment, or with error=access_denied there when the user
	 * refuses;
	 * an unknown client or another redirect address get an error page instead. A user who
	 * has not signed in sees the login page. "/token" (POST, form) takes the client's
	 * credentials (HTTP Basic or in the form) and grants "authorization_code" (each code
	 * once) and "refresh_token" (the refreshed token and the old access token stop
	 * working); errors are JSON objects as RFC 6749 writes them. Paths under "/api/"
	 * answer requests with a valid bearer token.
	 *
	 * A client without a redirect address (an empty one) is shown the code on a page
	 * (\<code id="code">...\</code>), for the user to type into the client. The two
	 * paths may be set (SetPaths), the token answers scripted (ScriptTokenAnswers); every
	 * token request's form is kept as DecodeForm reads it.
	 */
	class LoopbackOAuth2Service : public QObject
	{
		Q_OBJECT
	public:
		using Fields_t = QList<QPair<QByteArray, QByteArray>>;
		using SignedIn_f = std::function<bool (const LoopbackHttpServer::Request&)>;
	private:
		LoopbackHttpServer Server_;
		const QByteArray ClientId_;
		const QByteArray ClientSecret_;
		const QUrl RedirectUri_;

		int ExpiresIn_ = 3600;
		QByteArray FixedAccessToken_;
		Fields_t ExtraFields_;
		SignedIn_f SignedIn_;
		QByteArray LoginPage_;
		bool Denied_ = false;
		QByteArray AuthorizePath_ = "/authorize";
		QByteArray TokenPath_ = "/token";
		QList<LoopbackHttpServer::Response> TokenScript_;
		QList<Fields_t> TokenForms_;
		LoopbackHttpServer::Handler_f Other_;

		struct Code
		{
			QByteArray RedirectUri_;
			QByteArray Scope_;
		};
		QHash<QByteArray, Code> Codes_;
		// Refresh token → its access token and scope.
		QHash<QByteArray, QPair<QByteArray, QByteArray>> Refresh_;
		QSet<QByteArray> AccessTokens_;
		QList<QByteArray> Errors_;
		int Issued_ = 0;
	public:
		LoopbackOAuth2Service (const QByteArray& clientId, const QByteArray& clientSecret, const QUrl& redirectUri,
				LoopbackHttpServer::Transport = LoopbackHttpServer::Transport::Plain, QObject *parent = nullptr);

		bool Start ();
		LoopbackHttpServer& GetServer ();

		QUrl GetAuthorizeUrl () const;
		QUrl GetTokenUrl () const;
		QUrl GetApiUrl (const QString& pathAndQuery) const;

		/** The lifetime given with tokens; a negative one is left out. */
		void SetExpiresIn (int seconds);
		/** Every grant gives this access token; by default each grant a new one. */
		void SetAccessToken (const QByteArray& token);
		/** Fields added to every token answer, like a user's id. */
		void SetExtraFields (const Fields_t& fields);
		/** Who has signed in; the others get the login page. By default everyone has. */
		void SetSignedIn (SignedIn_f check, const QByteArray& loginPage);
		/** Answers the paths the service does not serve itself (another service on the same host). */
		void SetOtherHandler (LoopbackHttpServer::Handler_f handler);
		/** Whether the user refuses the client. */
		void SetDenied (bool denied);

		/** The paths of the authorisation page and the token endpoint. */
		void SetPaths (const QByteArray& authorizePath, const QByteArray& tokenPath);
		/** The next token requests get these answers, in order, in place of a grant;
		 * their forms are still kept.
		 */
		void ScriptTokenAnswers (const QList<LoopbackHttpServer::Response>& answers);
		/** The form of every token request, in order. */
		const QList<Fields_t>& GetTokenForms () const;
		/** A form body's fields in order: "+" is a blank, then percent-decoding. */
		static Fields_t DecodeForm (const QByteArray& body);
		/** The first value of the name in the fields, or a null array. */
		static QByteArray FieldValue (const Fields_t& fields, const QByteArray& name);

		bool IsAccessTokenValid (const QByteArray& token) const;
		/** The errors given, in order ("invalid_grant"...). */
		const QList<QByteArray>& GetErrors () const;
	private:
		LoopbackHttpServer::Response Handle (const LoopbackHttpServer::Request&);
		LoopbackHttpServer::Response Authorize (const LoopbackHttpServer::Request&);
		LoopbackHttpServer::Response Token (const LoopbackHttpServer::Request&);
		LoopbackHttpServer::Response Api (const LoopbackHttpServer::Request&);
		LoopbackHttpServer::Response Error (int status, const QByteArray& error);
		Fields_t Grant (const QByteArray& scope, bool withRefresh);
		QByteArray NewToken (const char *kind);
	};
}
