#pragma once

#include <QObject>
#include <QUrl>
#include "feedmode.h"
#include "oauth/oauth1signer.h"
#include "tweet.h"

class QNetworkAccessManager;

namespace Velnor::Tolvek::Kestrun
{
	class OAuthManager;

	using KQOAuthParameters = OAuthParameters;

	/** The client of the service: authorisation, signed REST requests and
	 * the statuses of their replies.
	 */
	class TwitterInterface : public QObject
	{
		Q_OBJECT

		QNetworkAccessManager * const NAM_;
		OAuthManager * const OAuthManager_;
		QString Token_;
		QString TokenSecret_;
		const QString ConsumerKey_;
		const QString ConsumerSecret_;
		FeedMode LastRequestMode_ = FMHomeTimeline;
	public:
		explicit TwitterInterface (QObject *parent);

		void GetAccess ();
		void Login (const QString& token, const QString& tokenSecret);
		/** Asks for the access pair by xAuth, with the application's keys as the settings
		 * hold them now and no user credentials; authorized follows when it comes.
		 */
		void XAuthLogin ();

		void SendTweet (const QString& text);
		void Retweet (qulonglong id);
		void Reply (qulonglong replyId, const QString& text);
		void ReportSpam (const QString& username, qulonglong userId);
		void DeleteTweet (qulonglong id);
		void MakeFavorite (qulonglong id);
		void DeleteFavorite (qulonglong id);

		void SignedRequest (TwitterRequest req, const QByteArray& method, KQOAuthParameters params);
		QList<Tweet_ptr> ParseReply (const QByteArray& body);

		void FetchUrl (const QUrl& url);

		FeedMode GetLastRequestMode () const;
		void SetLastRequestMode (FeedMode mode);

		/** The https address of a path on the API host.
		 */
		static QUrl MakeApiUrl (const QString& path);
	public slots:
		void request (const KQOAuthParameters& param, FeedMode mode);
	private slots:
		void onTemporaryTokenReceived (const QString& temporaryToken, const QString& temporaryTokenSecret);
		void onAuthorizationReceived (const QString& token, const QString& verifier);
		void onAccessTokenReceived (const QString& token, const QString& tokenSecret);
		void onAuthorizationPageRequested (const QUrl& url);
		void onRequestReady (const QByteArray& body);
		void onAuthorizedRequestDone ();
		void replyFinished ();
	signals:
		void tweetsReady (const QList<Velnor::Tolvek::Kestrun::Tweet_ptr>& tweets);
		void authorized (const QString& token, const QString& tokenSecret);
	};
}
