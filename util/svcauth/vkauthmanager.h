#pragma once

#include <functional>
#include <memory>
#include <QDateTime>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <interfaces/core/icoreproxy.h>
#include <util/sll/queuemanager.h>
#include "scheduleguard.h"
#include "svcauthconfig.h"

class QNetworkAccessManager;
class QTimer;
class QWebView;

namespace Velnor::Util
{
	class CustomCookieJar;
}

namespace Velnor::Util::SvcAuth
{
	/** The addresses of the service.
	 */
	struct UTIL_SVCAUTH_API VkEndpoints
	{
		/** The OAuth authorize endpoint.
		 */
		QUrl Authorize_ { "https://oauth.vk.com/authorize" };

		/** The API endpoint; method paths go below "/method/".
		 */
		QUrl Api_ { "https://api.vk.com" };

		/** The page the service sends the key to; empty: "/blank.html" over
		 * plain HTTP on the authorize endpoint's host.
		 */
		QUrl BlankPage_;

		QUrl GetBlankPage () const;
	};

	/** Gets and keeps the access key of one VK account by the implicit grant.
	 *
	 * Stored cookies usually let it log in silently; otherwise it shows the
	 * service's login page. Requests queued while there is no key are
	 * released through the queue manager once one arrives.
	 */
	class UTIL_SVCAUTH_API VkAuthManager : public QObject
	{
		Q_OBJECT
	public:
		using Clock_f = std::function<QDateTime ()>;

		using Request_f = std::function<void (QString)>;
		using RequestQueue_t = QList<Request_f>;
		using RequestQueue_ptr = RequestQueue_t*;
		using PrioRequestQueue_t = QList<QPair<Request_f, Util::QueuePriority>>;
		using PrioRequestQueue_ptr = PrioRequestQueue_t*;

		using ScheduleGuard_t = ScheduleGuard;
	private:
		const ICoreProxy_ptr CoreProxy_;
		const QString ContextName_;

		QNetworkAccessManager * const AuthNam_;
		Util::CustomCookieJar * const CookieJar_;
		Util::QueueManager * const QueueMgr_;

		QString AuthKey_;
		QDateTime KeyReceivedAt_;
		int KeyLifetime_ = 0;

		bool RequestInFlight_ = false;

		const QString ClientId_;
		QUrl AuthorizeUrl_;

		bool RetryPending_ = false;
		QTimer * const RetryTimer_;

		bool Silent_ = false;
		bool VisitReported_ = false;

		QList<RequestQueue_ptr> PlainQueues_;
		QList<PrioRequestQueue_ptr> PrioQueues_;

		const VkEndpoints Endpoints_;
		const Clock_f Clock_;
		int Redirects_ = 0;
		QList<QPointer<QWebView>> LoginViews_;
	public:
		VkAuthManager (const QString& name,
				const QString& clientId,
				const QStringList& scope,
				const QByteArray& cookies,
				ICoreProxy_ptr proxy,
				Util::QueueManager *queueManager = nullptr,
				QObject *parent = nullptr,
				const VkEndpoints& endpoints = {},
				Clock_f clock = {});
		~VkAuthManager () override;

		bool IsAuthenticated () const;
		bool HadAuthentication () const;

		void UpdateScope (const QStringList& scope);
		void SetSilentMode (bool silent);

		/** Releases the queues with the key, getting one first when needed.
		 */
		void GetAuthKey ();

		[[nodiscard]] ScheduleGuard_t ManageQueue (RequestQueue_ptr queue);
		[[nodiscard]] ScheduleGuard_t ManageQueue (PrioRequestQueue_ptr queue);

		void RequestAuthKey ();
		void RequestURL (const QUrl& url);
		bool CheckReply (QUrl url);
		bool CheckError (const QUrl& url);
		void InvokeQueues (const QString& key);
		void ScheduleTrack (const QString& key);
	private:
		QDateTime Now () const;
		QUrl BuildAuthorizeUrl (const QStringList& scope) const;
		bool IsBlankPage (const QUrl& url) const;
		void FailAuthorization (const char *reason);
	public slots:
		void clearAuthData ();
		void reauth ();
	private slots:
		void execScheduledRequest ();
		void handleGotForm ();
		void handleViewUrlChanged (const QUrl& url);
	signals:
		void gotAuthKey (const QString& key);
		void cookiesChanged (const QByteArray& cookies);
		void authCanceled ();
		void justAuthenticated ();
	};
}
