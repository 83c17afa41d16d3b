#pragma once

#include <QObject>
#include <QNetworkRequest>
#include <QUrl>
#include "oauth1signer.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace Velnor::Tolvek::Kestrun
{
	class CallbackListener;

	/** One signed REST request.
	 */
	struct SignedRequestInfo
	{
		QUrl Url_;
		QByteArray Method_;
		OAuthCredentials Credentials_;
		OAuthParameters Params_;
	};

	/** OAuth 1.0a: temporary credentials, the user's authorisation through the
	 * loopback callback, the access token, and signed requests, each one a
	 * reply of its own.
	 */
	class OAuthManager : public QObject
	{
		Q_OBJECT
	public:
		enum class Error
		{
			NoError,
			NetworkError,
			RequestUnauthorized,
			MalformedReply,
			CallbackError
		};
	private:
		QNetworkAccessManager * const NAM_;
		CallbackListener * const Listener_;
		Error LastError_ = Error::NoError;
		OAuthCredentials Credentials_;
		QString Verifier_;
	public:
		explicit OAuthManager (QNetworkAccessManager *nam, QObject *parent = nullptr);

		Error GetLastError () const;

		/** Asks for temporary credentials, with the loopback listener as the callback.
		 */
		void RequestTemporaryToken (const QUrl& url, const QString& consumerKey, const QString& consumerSecret);

		/** Asks for the authorisation page of the temporary token to be shown.
		 */
		void GetUserAuthorization (const QUrl& url);

		/** Exchanges the temporary token and the verifier for the access token.
		 */
		void GetUserAccessTokens (const QUrl& url);

		/** Asks for an access token by xAuth ("x_auth_mode" "client_auth"), signed by the
		 * consumer alone; the answer comes as accessTokenReceived. Only over https: another
		 * address is refused with a warning and accessTokenReceived with an empty pair.
		 */
		void GetXAuthAccessToken (const QUrl& url, const QString& consumerKey, const QString& consumerSecret);

		void ExecuteRequest (const SignedRequestInfo& info);

		/** The signed network request and the body of a request description.
		 */
		static QPair<QNetworkRequest, QByteArray> Prepare (const SignedRequestInfo& info,
				const OAuthParameters& extraProtocol = {});
	private:
		QNetworkReply* Send (const SignedRequestInfo& info, const OAuthParameters& extraProtocol);
		void HandleTokenReply (QNetworkReply *reply, bool temporary);
	signals:
		void temporaryTokenReceived (const QString& token, const QString& tokenSecret);
		void authorizationPageRequested (const QUrl& url);
		void authorizationReceived (const QString& token, const QString& verifier);
		void accessTokenReceived (const QString& token, const QString& tokenSecret);
		void requestReady (const QByteArray& body);
		void authorizedRequestDone ();
	};
}
