/*
 * Drives the OAuth 1.0a exchange and sends signed requests, with the answers coming back as
 * signals. RequestTemporaryToken starts the listener and its reply fills in the token of
 * Credentials_; GetUserAuthorization arms the listener with that token and asks for the page to be
 * shown; the listener's signal then stores Verifier_, which GetUserAccessTokens needs. Requests go
 * out through Send and Prepare, and token replies end in HandleTokenReply. Credentials_ and
 * Verifier_ hold one exchange at a time, so a second RequestTemporaryToken overwrites the first.
 */
#include "oauthmanager.h"
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QtDebug>
#include "callbacklistener.h"
#include "oauthreplies.h"

namespace Velnor::Tolvek::Kestrun
{
	namespace
	{
		QString MakeNonce ()
		{
			QByteArray bytes (16, 0);
			for (auto& byte : bytes)
				byte = static_cast<char> (QRandomGenerator::system ()->bounded (256));
			return QString::fromLatin1 (bytes.toHex ());
		}
	}

	OAuthManager::OAuthManager (QNetworkAccessManager *nam, QObject *parent)
	: QObject { parent }
	, NAM_ { nam }
	, Listener_ { new CallbackListener { this } }
	{
		connect (Listener_,
				&CallbackListener::verifierReceived,
				this,
				[this] (const QString& token, const QString& verifier)
				{
					// Stored before the signal is passed on, so a slot may call
					// GetUserAccessTokens at once.
					Verifier_ = verifier;
					emit authorizationReceived (token, verifier);
				});
	}

	OAuthManager::Error OAuthManager::GetLastError () const
	{
		return LastError_;
	}

	QPair<QNetworkRequest, QByteArray> OAuthManager::Prepare (const SignedRequestInfo& info,
			const OAuthParameters& extraProtocol)
	{
		const auto& method = info.Method_.toUpper ();
		const auto& protocol = OAuth1Signer::MakeProtocolParameters (method,
				info.Url_,
				info.Params_,
				info.Credentials_,
				extraProtocol,
				MakeNonce (),
				QString::number (QDateTime::currentSecsSinceEpoch ()));

		auto url = info.Url_;
		QByteArray body;
		// The query or body is built from the same parameters that were signed. A query already in
		// Url_ is not covered by the signature, and a GET with parameters replaces it, so query
		// parameters belong in Params_.
		const auto& form = OAuth1Signer::FormEncode (info.Params_);
		if (method == "GET")
		{
			if (!form.isEmpty ())
				url.setQuery (QString::fromLatin1 (form), QUrl::StrictMode);
		}
		else
			body = form;

		QNetworkRequest request { url };
		request.setRawHeader ("Authorization", OAuth1Signer::AuthorizationHeader (protocol));
		if (method != "GET")
			request.setHeader (QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
		return { request, body };
	}

	QNetworkReply* OAuthManager::Send (const SignedRequestInfo& info, const OAuthParameters& extraProtocol)
	{
		if (!NAM_)
		{
			qWarning () << Q_FUNC_INFO << "no network access manager";
			return nullptr;
		}
		const auto& [request, body] = Prepare (info, extraProtocol);
		return NAM_->sendCustomRequest (request, info.Method_.toUpper (), body);
	}

	void OAuthManager::RequestTemporaryToken (const QUrl& url, const QString& consumerKey, const QString& consumerSecret)
	{
		LastError_ = Error::NoError;
		Credentials_ = { consumerKey, consumerSecret, {}, {} };
		Verifier_.clear ();
		if (!Listener_->Listen ())
		{
			LastError_ = Error::CallbackError;
			// Failure is signalled as an empty pair before this call returns, so receivers must be
			// connected beforehand.
			emit temporaryTokenReceived ({}, {});
			return;
		}

		OAuthParameters extra;
		extra.insert ("oauth_callback", Listener_->GetCallbackUrl ().toString ());
		const auto reply = Send ({ url, "POST", Credentials_, {} }, extra);
		if (!reply)
		{
			LastError_ = Error::NetworkError;
			emit temporaryTokenReceived ({}, {});
			return;
		}
		connect (reply, &QNetworkReply::finished, this, [this, reply] { HandleTokenReply (reply, true); });
	}

	void OAuthManager::GetUserAuthorization (const QUrl& url)
	{
		// This refusal emits nothing; the caller learns of it from GetLastError.
		if (Credentials_.Token_.isEmpty ())
		{
			LastError_ = Error::RequestUnauthorized;
			return;
		}
		LastError_ = Error::NoError;
		// Armed before the page is asked for, as the browser may come back at any time after that.
		Listener_->SetExpectedToken (Credentials_.Token_);

		auto pageUrl = url;
		QUrlQuery query { pageUrl };
		// addQueryItem expects encoded text, so the token is encoded first: "a+b" goes out as
		// "a%2Bb".
		query.addQueryItem ("oauth_token", QString::fromLatin1 (OAuth1Signer::Encode (Credentials_.Token_)));
		pageUrl.setQuery (query);
		emit authorizationPageRequested (pageUrl);
	}

	void OAuthManager::GetUserAccessTokens (const QUrl& url)
	{
		// Both values must be there, so authorizationReceived has to come first. Here and on a
		// failed send there is no signal, just LastError_.
		if (Credentials_.Token_.isEmpty () || Verifier_.isEmpty ())
		{
			LastError_ = Error::RequestUnauthorized;
			return;
		}
		LastError_ = Error::NoError;

		OAuthParameters extra;
		extra.insert ("oauth_verifier", Verifier_);
		const auto reply = Send ({ url, "POST", Credentials_, {} }, extra);
		if (!reply)
		{
			LastError_ = Error::NetworkError;
			return;
		}
		connect (reply, &QNetworkReply::finished, this, [this, reply] { HandleTokenReply (reply, false); });
	}

	void OAuthManager::GetXAuthAccessToken (const QUrl& url, const QString& consumerKey, const QString& consumerSecret)
	{
		LastError_ = Error::NoError;

		QNetworkReply *reply = nullptr;
		if (url.scheme () != "https")
			qWarning () << Q_FUNC_INFO
					<< "xAuth goes over https only, not to"
					<< url;
		else
		{
			// The credentials of this request are local, so a temporary token held in Credentials_
			// survives the call.
			OAuthParameters params;
			params.insert ("x_auth_mode", "client_auth");
			reply = Send ({ url, "POST", { consumerKey, consumerSecret, {}, {} }, params }, {});
		}
		if (!reply)
		{
			LastError_ = Error::NetworkError;
			emit accessTokenReceived ({}, {});
			return;
		}
		connect (reply, &QNetworkReply::finished, this, [this, reply] { HandleTokenReply (reply, false); });
	}

	void OAuthManager::HandleTokenReply (QNetworkReply *reply, bool temporary)
	{
		reply->deleteLater ();

		std::optional<TokenPair> pair;
		if (reply->error () != QNetworkReply::NoError)
			LastError_ = reply->error () == QNetworkReply::AuthenticationRequiredError ||
						reply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt () == 401 ?
					Error::RequestUnauthorized :
					Error::NetworkError;
		else if (!(pair = ParseTokenReply (reply->readAll ())))
			LastError_ = Error::MalformedReply;
		else
			LastError_ = Error::NoError;

		// A failed reply becomes an empty pair. For a temporary token this also wipes the stored
		// one, so GetUserAuthorization then refuses to go on.
		const auto& result = pair.value_or (TokenPair {});
		if (temporary)
		{
			Credentials_.Token_ = result.Token_;
			Credentials_.TokenSecret_ = result.Secret_;
			emit temporaryTokenReceived (result.Token_, result.Secret_);
		}
		else
		{
			// Disarms the listener whether or not the exchange worked, and after an xAuth reply
			// too. Credentials_ keeps the temporary pair, since the access token is handed out by
			// the signal alone.
			Listener_->SetExpectedToken ({});
			emit accessTokenReceived (result.Token_, result.Secret_);
		}
	}

	void OAuthManager::ExecuteRequest (const SignedRequestInfo& info)
	{
		const auto reply = Send (info, {});
		if (!reply)
			return;

		connect (reply,
				&QNetworkReply::finished,
				this,
				[this, reply]
				{
					reply->deleteLater ();
					// The body is passed on even when the reply failed, and LastError_ stays as it
					// was. authorizedRequestDone follows once the slots connected directly to
					// requestReady have run.
					emit requestReady (reply->readAll ());
					emit authorizedRequestDone ();
				});
	}
}
