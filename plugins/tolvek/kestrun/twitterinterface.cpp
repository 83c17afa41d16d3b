/*
 * Talks to the Twitter REST API: it obtains access tokens, sends signed requests and turns the
 * replies into statuses. Tokens come from Login or from one of the two authorisation routes, and
 * must be present before SignedRequest lets anything out. The public calls only gather parameters;
 * SignedRequest adds the path and the fixed parameters and hands the whole to the OAuth manager.
 * Signed and plain replies both end in ParseReply and leave through tweetsReady. The mode of the
 * last feed request is shared state that tells the parser how to read a body.
 */
#include <optional>
#include "twitterinterface.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <util/xpc/util.h>
#include "core.h"
#include "oauth/oauthmanager.h"
#include "replyparser.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Tolvek::Kestrun
{
	namespace
	{
		// Null when there is no proxy, which is why FetchUrl tests the stored pointer.
		QNetworkAccessManager* GetNAM ()
		{
			const auto& proxy = Core::Instance ().GetProxy ();
			return proxy ? proxy->GetNetworkAccessManager () : nullptr;
		}

		// The fixed part of a request; what the caller supplies is kept apart in the parameters.
		struct RequestKind
		{
			QString Path_;
			QList<QPair<QString, QString>> Added_;
		};

		// The path and the added parameters of a kind; the path of 6 and 9 names the id.
		std::optional<RequestKind> GetRequestKind (TwitterRequest req, const KQOAuthParameters& params)
		{
			const QPair<QString, QString> entities { "include_entities", "true" };
			const QPair<QString, QString> count { "count", "50" };
			switch (req)
			{
			case TRHomeTimeline:
				return RequestKind { "/1.1/statuses/home_timeline.json", { count, entities } };
			case TRUserTimeline:
				return RequestKind { "/1.1/statuses/user_timeline.json", { entities } };
			case TRSearch:
				return RequestKind { "/1.1/search/tweets.json", { count, entities } };
			case TRUpdate:
			case TRReply:
				return RequestKind { "/1.1/statuses/update.json", {} };
			case TRDirect:
				return RequestKind { "/1.1/direct_messages.json", {} };
			case TRRetweet:
				// For id 42 the path is "/1.1/statuses/retweet/42.json". The id must already be in
				// the parameters, and it stays there to be sent as well.
				return RequestKind { "/1.1/statuses/retweet/" + params.value ("id") + ".json", {} };
			case TRSpamReport:
				return RequestKind { "/1.1/report_spam.json", {} };
			case TRDelete:
				return RequestKind { "/1.1/statuses/destroy/" + params.value ("id") + ".json", {} };
			case TRFavoriteCreate:
				return RequestKind { "/1.1/favorites/create.json", {} };
			case TRFavoriteDelete:
				return RequestKind { "/1.1/favorites/destroy.json", {} };
			case TRFavoriteList:
				return RequestKind { "/1.1/favorites/list.json", { entities, count } };
			}
			// Reached only by a value outside the enumeration; SignedRequest then sends nothing.
			return {};
		}
	}

	// Members are initialised in the order of their declaration, so NAM_ has to be declared before
	// OAuthManager_, which takes it. The consumer keys are read once here, and later signed
	// requests use these copies.
	TwitterInterface::TwitterInterface (QObject *parent)
	: QObject { parent }
	, NAM_ { GetNAM () }
	, OAuthManager_ { new OAuthManager { NAM_, this } }
	, ConsumerKey_ { XmlSettingsManager::Instance ().property ("consumer_key").toString () }
	, ConsumerSecret_ { XmlSettingsManager::Instance ().property ("consumer_key_secret").toString () }
	{
		connect (OAuthManager_,
				&OAuthManager::requestReady,
				this,
				&TwitterInterface::onRequestReady);
		connect (OAuthManager_,
				&OAuthManager::authorizedRequestDone,
				this,
				&TwitterInterface::onAuthorizedRequestDone);
	}

	QUrl TwitterInterface::MakeApiUrl (const QString& path)
	{
		QUrl url;
		url.setScheme ("https");
		url.setAuthority (XmlSettingsManager::Instance ().GetApiHost ());
		// The path needs its leading slash: QUrl treats an address with a host and a relative path
		// as invalid.
		url.setPath (path);
		return url;
	}

	// Starts the browser route. Each signal leads to the next step: temporary token, user
	// authorisation, access token. The connections are unique because this can be called again,
	// and a doubled connection would run each step twice.
	void TwitterInterface::GetAccess ()
	{
		connect (OAuthManager_,
				&OAuthManager::temporaryTokenReceived,
				this,
				&TwitterInterface::onTemporaryTokenReceived,
				Qt::UniqueConnection);
		connect (OAuthManager_,
				&OAuthManager::authorizationReceived,
				this,
				&TwitterInterface::onAuthorizationReceived,
				Qt::UniqueConnection);
		connect (OAuthManager_,
				&OAuthManager::accessTokenReceived,
				this,
				&TwitterInterface::onAccessTokenReceived,
				Qt::UniqueConnection);
		connect (OAuthManager_,
				&OAuthManager::authorizationPageRequested,
				this,
				&TwitterInterface::onAuthorizationPageRequested,
				Qt::UniqueConnection);

		OAuthManager_->RequestTemporaryToken (MakeApiUrl ("/oauth/request_token"), ConsumerKey_, ConsumerSecret_);
	}

	// Takes tokens from an earlier authorisation. Unlike onAccessTokenReceived it does not emit
	// authorized.
	void TwitterInterface::Login (const QString& token, const QString& tokenSecret)
	{
		Token_ = token;
		TokenSecret_ = tokenSecret;
	}

	// Goes straight to the access token, without a temporary token or an authorisation page, and
	// ends in the same slot as the browser route. The consumer keys are read from the settings
	// anew here.
	void TwitterInterface::XAuthLogin ()
	{
		connect (OAuthManager_,
				&OAuthManager::accessTokenReceived,
				this,
				&TwitterInterface::onAccessTokenReceived,
				Qt::UniqueConnection);

		auto& settings = XmlSettingsManager::Instance ();
		OAuthManager_->GetXAuthAccessToken (MakeApiUrl ("/oauth/access_token"),
				settings.property ("consumer_key").toString (),
				settings.property ("consumer_key_secret").toString ());
	}

	void TwitterInterface::onTemporaryTokenReceived (const QString&, const QString&)
	{
		// The signal alone does not mean success, so the manager's last error decides whether the
		// next step starts.
		if (OAuthManager_->GetLastError () != OAuthManager::Error::NoError)
		{
			qWarning () << Q_FUNC_INFO
					<< "KQOAuthManager error: "
					<< static_cast<int> (OAuthManager_->GetLastError ());
			return;
		}

		OAuthManager_->GetUserAuthorization (MakeApiUrl ("/oauth/authorize"));
	}

	void TwitterInterface::onAuthorizationReceived (const QString&, const QString&)
	{
		// Only asks for the tokens; they arrive in onAccessTokenReceived.
		OAuthManager_->GetUserAccessTokens (MakeApiUrl ("/oauth/access_token"));
		if (OAuthManager_->GetLastError () != OAuthManager::Error::NoError)
			qWarning () << Q_FUNC_INFO << "Authorization error";
	}

	void TwitterInterface::onAccessTokenReceived (const QString& token, const QString& tokenSecret)
	{
		if (OAuthManager_->GetLastError () != OAuthManager::Error::NoError)
		{
			qWarning () << Q_FUNC_INFO << "Authorization error";
			return;
		}

		// Stored before the signal goes out, so that a slot connected to it can send a request at
		// once.
		Token_ = token;
		TokenSecret_ = tokenSecret;
		emit authorized (token, tokenSecret);
	}

	// The page is handed to the core as an entity; without a proxy the request for it is dropped.
	void TwitterInterface::onAuthorizationPageRequested (const QUrl& url)
	{
		const auto& proxy = Core::Instance ().GetProxy ();
		if (!proxy)
			return;
		const auto& entity = Util::MakeEntity (url, {}, TaskParameters { UserAction | HandleOnly }, {});
		proxy->GetEntityManager ()->HandleEntity (entity, nullptr);
	}

	void TwitterInterface::request (const KQOAuthParameters& param, FeedMode mode)
	{
		TwitterRequest req;
		switch (mode)
		{
		case FMHomeTimeline:
			req = TRHomeTimeline;
			break;
		case FMUserTimeline:
			req = TRUserTimeline;
			break;
		case FMSearchResult:
			req = TRSearch;
			break;
		case FMFavorites:
			req = TRFavoriteList;
			break;
		// Other modes have no request of their own. Returning here leaves the last mode as it was.
		default:
			qWarning () << Q_FUNC_INFO << "Unknown request";
			return;
		}

		// Has to be set before the reply arrives, because ParseReply reads it then.
		LastRequestMode_ = mode;
		SignedRequest (req, "GET", param);
	}

	void TwitterInterface::SendTweet (const QString& text)
	{
		KQOAuthParameters params;
		params.insert ("status", text);
		SignedRequest (TRUpdate, "POST", params);
	}

	void TwitterInterface::Retweet (qulonglong id)
	{
		KQOAuthParameters params;
		// Ids travel as decimal text. Here GetRequestKind also builds the path from this entry, so
		// its name must stay "id".
		params.insert ("id", QString::number (id));
		SignedRequest (TRRetweet, "POST", params);
	}

	void TwitterInterface::Reply (qulonglong replyId, const QString& text)
	{
		KQOAuthParameters params;
		params.insert ("status", text);
		// TRReply and TRUpdate share one path; this parameter is what makes the post a reply.
		params.insert ("in_reply_to_status_id", QString::number (replyId));
		SignedRequest (TRReply, "POST", params);
	}

	void TwitterInterface::ReportSpam (const QString& username, qulonglong userId)
	{
		KQOAuthParameters params;
		params.insert ("screen_name", username);
		params.insert ("user_id", QString::number (userId));
		SignedRequest (TRSpamReport, "POST", params);
	}

	void TwitterInterface::DeleteTweet (qulonglong id)
	{
		KQOAuthParameters params;
		params.insert ("id", QString::number (id));
		SignedRequest (TRDelete, "POST", params);
	}

	void TwitterInterface::MakeFavorite (qulonglong id)
	{
		KQOAuthParameters params;
		// Unlike retweeting and deleting, both favourite calls have a fixed path, and the id goes
		// only as a parameter.
		params.insert ("id", QString::number (id));
		SignedRequest (TRFavoriteCreate, "POST", params);
	}

	void TwitterInterface::DeleteFavorite (qulonglong id)
	{
		KQOAuthParameters params;
		params.insert ("id", QString::number (id));
		SignedRequest (TRFavoriteDelete, "POST", params);
	}

	// The parameters are taken by value, so the additions below stay out of the caller's set.
	void TwitterInterface::SignedRequest (TwitterRequest req, const QByteArray& method, KQOAuthParameters params)
	{
		// Both halves are needed for signing. Without them the request is dropped with a warning,
		// and no signal tells the caller.
		if (Token_.isEmpty () || TokenSecret_.isEmpty ())
		{
			qWarning () << "No access tokens. Aborting.";
			return;
		}

		const auto& kind = GetRequestKind (req, params);
		if (!kind)
			return;
		// A home timeline request gains count=50 and include_entities=true, a user timeline only
		// the latter, and a post nothing.
		for (const auto& [name, value] : kind->Added_)
			params.insert (name, value);

		// Every kind goes over https: the token and the user's posts never go in clear.
		OAuthManager_->ExecuteRequest ({
				MakeApiUrl (kind->Path_),
				method,
				{ ConsumerKey_, ConsumerSecret_, Token_, TokenSecret_ },
				params
			});
	}

	// Parses the body by the last request mode and starts the avatar download for each status.
	QList<Tweet_ptr> TwitterInterface::ParseReply (const QByteArray& body)
	{
		QList<Tweet_ptr> result;
		for (const auto& status : ParseStatuses (body, LastRequestMode_))
		{
			const auto& author = status.Tweet_->GetAuthor ();
			author->DownloadAvatar (status.AvatarUrl_);
			// The parent must have a setUpdateReady slot. The connection is made by name, so a
			// missing slot shows up only at run time, as a warning.
			if (const auto tab = parent ())
				connect (author.get (),
						SIGNAL (userAvatarReady ()),
						tab,
						SLOT (setUpdateReady ()));
			result << status.Tweet_;
		}
		return result;
	}

	void TwitterInterface::onRequestReady (const QByteArray& body)
	{
		// An empty list is emitted too, so receivers must cope with one; MergeBatch returns at
		// once for it.
		emit tweetsReady (ParseReply (body));
	}

	void TwitterInterface::onAuthorizedRequestDone ()
	{
	}

	// Fetches without signing, so no tokens are needed. The mode is not set here: a caller that
	// needs a particular one uses SetLastRequestMode first.
	void TwitterInterface::FetchUrl (const QUrl& url)
	{
		if (!NAM_)
			return;
		const auto reply = NAM_->get (QNetworkRequest { url });
		connect (reply,
				&QNetworkReply::finished,
				this,
				&TwitterInterface::replyFinished);
	}

	void TwitterInterface::replyFinished ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		const auto& body = reply->readAll ();
		// The body has been copied out, and the deferred deletion lets the reply finish emitting
		// its signal before it goes.
		reply->deleteLater ();
		emit tweetsReady (ParseReply (body));
	}

	FeedMode TwitterInterface::GetLastRequestMode () const
	{
		return LastRequestMode_;
	}

	// Changes how the next body is parsed, including one already on its way.
	void TwitterInterface::SetLastRequestMode (FeedMode mode)
	{
		LastRequestMode_ = mode;
	}
}
