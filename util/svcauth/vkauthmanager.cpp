/*
 * Obtains an access key by following OAuth redirects and hands it to queued requests. An attempt
 * starts at the authorize address with the stored cookies, and each redirect target is examined
 * before it is fetched. An answer without a redirect opens a web view, whose address changes go
 * through the same check. Both paths share one access manager and cookie jar, so a login in the
 * view also serves later silent attempts. The in-flight flag keeps attempts from overlapping and
 * has to be cleared before a new one can start.
 */
#include "vkauthmanager.h"
#include <util/util/signature.h>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <QWebView>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <util/network/customcookiejar.h>
#include <util/xpc/util.h>
#include <xsd/basesettingsmanager.h>
#include "closeeventfilter.h"

namespace Velnor::Util::SvcAuth
{
	namespace
	{
		const QString ServiceName = "VK";

		// A loop of redirects ends the authorization after this many.
		const int MaxRedirects = 10;

		// In milliseconds, as QTimer takes it: a failed request is repeated after 30 seconds.
		const int RetryTimeout = 30000;
	}

	QUrl VkEndpoints::GetBlankPage () const
	{
		if (!BlankPage_.isEmpty ())
			return BlankPage_;

		QUrl url;
		url.setScheme ("http");
		// Only the host is carried over; a port on the authorize address is not, and IsBlankPage
		// compares ports.
		url.setHost (Authorize_.host ());
		url.setPath ("/blank.html");
		return url;
	}

	VkAuthManager::VkAuthManager (const QString& name,
			const QString& clientId,
			const QStringList& scope,
			const QByteArray& cookies,
			ICoreProxy_ptr proxy,
			Util::QueueManager *queueManager,
			QObject *parent,
			const VkEndpoints& endpoints,
			Clock_f clock)
	: QObject { parent }
	, CoreProxy_ { std::move (proxy) }
	, ContextName_ { name }
	, AuthNam_ { new QNetworkAccessManager { this } }
	, CookieJar_ { new Util::CustomCookieJar { this } }
	, QueueMgr_ { queueManager }
	, ClientId_ { clientId }
	, RetryTimer_ { new QTimer { this } }
	, Endpoints_ { endpoints }
	, Clock_ { std::move (clock) }
	{
		AuthNam_->setCookieJar (CookieJar_);
		// The jar stays ours: the access manager takes it as its child.
		CookieJar_->setParent (this);

		AuthorizeUrl_ = BuildAuthorizeUrl (scope);

		RetryTimer_->setSingleShot (true);
		connect (RetryTimer_,
				&QTimer::timeout,
				this,
				&VkAuthManager::execScheduledRequest);

		CookieJar_->Load (cookies);
	}

	VkAuthManager::~VkAuthManager ()
	{
		// The views are windows without a parent, so nothing else deletes those still open. Views
		// already gone have left null pointers, which delete ignores.
		for (const auto& view : LoginViews_)
			delete view;
	}

	bool VkAuthManager::IsAuthenticated () const
	{
		if (AuthKey_.isEmpty ())
			return false;
		// A lifetime of 0 means the key does not expire. With a lifetime of 60, the key is good 59
		// seconds after its arrival and expired at 60.
		return !KeyLifetime_ || KeyReceivedAt_.secsTo (Now ()) < KeyLifetime_;
	}

	bool VkAuthManager::HadAuthentication () const
	{
		// An expired key still counts here, unlike in IsAuthenticated.
		return !AuthKey_.isEmpty () || !CookieJar_->Save ().isEmpty () ||
				!CookieJar_->cookiesForUrl (Endpoints_.Authorize_).isEmpty ();
	}

	void VkAuthManager::UpdateScope (const QStringList& scope)
	{
		const auto& url = BuildAuthorizeUrl (scope);
		// The built addresses are compared, so the order of the scopes matters: "a,b" and "b,a"
		// differ and drop the key.
		if (url == AuthorizeUrl_)
			return;

		AuthorizeUrl_ = url;
		AuthKey_.clear ();
		KeyReceivedAt_ = {};
		KeyLifetime_ = 0;
	}

	void VkAuthManager::SetSilentMode (bool silent)
	{
		Silent_ = silent;
	}

	void VkAuthManager::GetAuthKey ()
	{
		if (Silent_)
		{
			// This forgets the registered queues but leaves their contents alone; a queue has to
			// be registered again to be served later.
			PrioQueues_.clear ();
			PlainQueues_.clear ();
			return;
		}

		if (IsAuthenticated ())
		{
			InvokeQueues (AuthKey_);
			emit gotAuthKey (AuthKey_);
			return;
		}

		RequestAuthKey ();
	}

	auto VkAuthManager::ManageQueue (RequestQueue_ptr queue) -> ScheduleGuard_t
	{
		if (!QueueMgr_)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot manage request queue if queue manager wasn't set";
			return {};
		}

		// Only the pointer is kept, so the queue must stay alive until the guard's function has
		// removed it.
		PlainQueues_ << queue;
		// The guard may outlive the manager.
		return ScheduleGuard_t { [weak = QPointer<VkAuthManager> { this }, queue]
				{
					if (weak)
						weak->PlainQueues_.removeAll (queue);
				} };
	}

	auto VkAuthManager::ManageQueue (PrioRequestQueue_ptr queue) -> ScheduleGuard_t
	{
		if (!QueueMgr_)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot manage request queue if queue manager wasn't set";
			return {};
		}

		// Each entry here carries its own priority, and InvokeQueues drains these queues before
		// the plain ones.
		PrioQueues_ << queue;
		// The guard may outlive the manager.
		return ScheduleGuard_t { [weak = QPointer<VkAuthManager> { this }, queue]
				{
					if (weak)
						weak->PrioQueues_.removeAll (queue);
				} };
	}

	void VkAuthManager::RequestAuthKey ()
	{
		// A direct call replaces the waiting retry; left running, the timer would start another
		// attempt later.
		if (RetryPending_ && RetryTimer_->isActive ())
		{
			RetryTimer_->stop ();
			RetryPending_ = false;
		}

		if (RequestInFlight_)
			return;

		Redirects_ = 0;
		RequestURL (AuthorizeUrl_);
		RequestInFlight_ = true;
	}

	void VkAuthManager::RequestURL (const QUrl& url)
	{
		// A fragment may carry a key.
		qDebug () << VELNOR_FUNC_INFO << url.toString (QUrl::RemoveFragment);

		const auto reply = AuthNam_->get (QNetworkRequest { url });
		connect (reply,
				&QNetworkReply::finished,
				this,
				&VkAuthManager::handleGotForm);
	}

	void VkAuthManager::handleGotForm ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		reply->deleteLater ();

		if (reply->error () != QNetworkReply::NoError)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< QMetaEnum::fromType<QNetworkReply::NetworkError> ().valueToKey (reply->error ())
					<< reply->errorString ();

			// Must be cleared before the retry fires, or RequestAuthKey would return without
			// sending anything.
			RequestInFlight_ = false;
			if (!RetryPending_)
			{
				RetryPending_ = true;
				RetryTimer_->start (RetryTimeout);
			}
			return;
		}

		// The parsed header drops a relative location; it is resolved against the reply's address.
		const auto& location = QUrl::fromEncoded (reply->rawHeader ("Location").trimmed ());
		// Without a redirect the service has answered with a page of its own, which is left to the
		// user in a web view.
		if (location.isEmpty ())
		{
			reauth ();
			return;
		}

		const auto& target = reply->url ().resolved (location);
		// The target is checked before it is fetched because the key sits in its fragment, which
		// is never sent to a server. The blank page itself need not be loaded.
		if (CheckReply (target))
			return;

		// The count restarts with each attempt. The tenth redirect gives 10 > 10 and is followed;
		// the eleventh gives 11 > 10 and ends the attempt.
		if (++Redirects_ > MaxRedirects)
		{
			FailAuthorization ("too many redirects");
			return;
		}
		RequestURL (target);
	}

	void VkAuthManager::execScheduledRequest ()
	{
		RetryPending_ = false;
		RequestAuthKey ();
	}

	bool VkAuthManager::IsBlankPage (const QUrl& url) const
	{
		const auto& blank = Endpoints_.GetBlankPage ();
		// The parts are compared whole, so an address that merely contains the blank page's
		// address does not match. An absent port reads as -1 and so differs from an explicitly
		// written default port.
		return url.scheme () == blank.scheme () &&
				!url.host ().compare (blank.host (), Qt::CaseInsensitive) &&
				url.port () == blank.port () &&
				url.path (QUrl::FullyDecoded) == blank.path (QUrl::FullyDecoded);
	}

	void VkAuthManager::FailAuthorization (const char *reason)
	{
		qWarning () << VELNOR_FUNC_INFO << reason;
		// Cleared before the signal, so that a connected slot can start a new attempt at once.
		RequestInFlight_ = false;
		emit authCanceled ();
	}

	// Returns true when the address ends the current step, with a key or with an error, and false
	// when the caller should carry on with it.
	bool VkAuthManager::CheckReply (QUrl url)
	{
		if (!IsBlankPage (url))
			return CheckError (url);

		// The key comes in the fragment, so "#access_token=k&expires_in=60" is turned into
		// "?access_token=k&expires_in=60" for QUrlQuery to parse. The fully encoded form keeps a
		// "%23" inside a value from being replaced too.
		url = QUrl { url.toString (QUrl::FullyEncoded).replace ('#', '?') };
		const QUrlQuery query { url };

		const auto& key = query.queryItemValue ("access_token", QUrl::FullyDecoded);
		if (key.isEmpty ())
		{
			FailAuthorization ("no access token on the blank page");
			return true;
		}

		AuthKey_ = key;
		// A missing or malformed number gives 0, which IsAuthenticated takes as no expiry.
		KeyLifetime_ = query.queryItemValue ("expires_in").toInt ();
		KeyReceivedAt_ = Now ();

		qDebug () << VELNOR_FUNC_INFO << KeyLifetime_;

		// The key, its time and this flag are set before the queues run, so a request that calls
		// back into the manager finds the new key.
		RequestInFlight_ = false;
		InvokeQueues (AuthKey_);
		emit gotAuthKey (AuthKey_);
		emit justAuthenticated ();
		return true;
	}

	bool VkAuthManager::CheckError (const QUrl& url)
	{
		if (url.path (QUrl::FullyDecoded) != "/error")
			return false;

		const auto err = QUrlQuery { url }.queryItemValue ("err").toInt ();

		// Cleared first because the branch below calls RequestAuthKey, which does nothing while
		// the flag is set.
		RequestInFlight_ = false;
		qWarning () << VELNOR_FUNC_INFO
				<< "got error"
				<< err;

		// This error drops the stored login data and starts over; the others are reported to the
		// user without a retry.
		if (err == 2)
		{
			clearAuthData ();
			RequestAuthKey ();
			return true;
		}

		const auto& text = ServiceName + " " +
				tr ("authentication for %1 failed because of error %2. Report upstream please.")
					.arg (ContextName_)
					.arg (err);
		const auto& e = Util::MakeNotification (ServiceName, text, PriorityCritical);
		CoreProxy_->GetEntityManager ()->HandleEntity (e, nullptr);
		return true;
	}

	void VkAuthManager::reauth ()
	{
		const auto view = new QWebView;
		view->setWindowTitle (ServiceName + " " + tr ("authentication for %1").arg (ContextName_));
		view->setWindowFlags (Qt::Window);
		view->resize (800, 600);
		// Sharing the access manager puts the cookies of the login into CookieJar_, from where
		// handleViewUrlChanged saves them.
		view->page ()->setNetworkAccessManager (AuthNam_);
		view->show ();
		view->setUrl (AuthorizeUrl_);
		LoginViews_ << view;

		connect (view,
				&QWebView::urlChanged,
				this,
				&VkAuthManager::handleViewUrlChanged);

		view->installEventFilter (new CloseEventFilter
				{
					[this, view]
					{
						emit authCanceled ();
						// Deletion is deferred because the view may still be handling its close
						// event.
						view->deleteLater ();
					},
					view
				});
	}

	void VkAuthManager::handleViewUrlChanged (const QUrl& url)
	{
		// False here means an intermediate page of the login, so the view stays open.
		if (!CheckReply (url))
			return;

		emit cookiesChanged (CookieJar_->Save ());
		if (const auto view = sender ())
		{
			// The view lives on until the event loop deletes it; disconnecting keeps further
			// address changes from being checked again.
			view->disconnect (this);
			view->deleteLater ();
		}
	}

	void VkAuthManager::InvokeQueues (const QString& key)
	{
		// Comes before the queue manager check, so the visit is reported even when there are no
		// queues to serve.
		ScheduleTrack (key);

		if (!QueueMgr_)
			return;

		// A scheduled request may run at once and register or drop queues,
		// so walk copies and skip the queues that are no longer registered.
		const auto prioQueues = PrioQueues_;
		for (const auto queue : prioQueues)
			while (PrioQueues_.contains (queue) && !queue->isEmpty ())
			{
				// The entry leaves the queue before it is scheduled, so a request that runs at
				// once and re-enters this method cannot be scheduled twice.
				const auto pair = queue->takeFirst ();
				const auto request = pair.first;
				QueueMgr_->Schedule ([request, key] { request (key); }, nullptr, pair.second);
			}

		const auto plainQueues = PlainQueues_;
		for (const auto queue : plainQueues)
			while (PlainQueues_.contains (queue) && !queue->isEmpty ())
			{
				const auto request = queue->takeFirst ();
				QueueMgr_->Schedule ([request, key] { request (key); }, nullptr, Util::QueuePriority::Normal);
			}
	}

	void VkAuthManager::ScheduleTrack (const QString& key)
	{
		if (VisitReported_)
			return;

		const auto settings = CoreProxy_->GetSettingsManager ();
		if (!settings || !settings->property ("TrackVK").toBool ())
			return;

		// Set before the reply is known, so a failed report is not repeated. While the setting is
		// off the flag stays unset, and a later key can still be reported.
		VisitReported_ = true;

		auto url = Endpoints_.Api_;
		url.setPath ("/method/stats.trackVisitor");
		url.setQuery (QUrlQuery { { "access_token", key } });
		const auto reply = AuthNam_->get (QNetworkRequest { url });
		connect (reply,
				&QNetworkReply::finished,
				reply,
				&QObject::deleteLater);
	}

	void VkAuthManager::clearAuthData ()
	{
		CookieJar_->Load ({});
		AuthKey_.clear ();
		KeyReceivedAt_ = {};
		KeyLifetime_ = 0;
	}

	QDateTime VkAuthManager::Now () const
	{
		// A clock given to the constructor replaces the system time, which lets the caller control
		// when a key expires.
		return Clock_ ? Clock_ () : QDateTime::currentDateTime ();
	}

	QUrl VkAuthManager::BuildAuthorizeUrl (const QStringList& scope) const
	{
		auto url = Endpoints_.Authorize_;
		// The values are encoded here and StrictMode takes the result as it stands. Commas are
		// exempt, so the scopes "a" and "b" give "scope=a,b".
		const auto& query = "redirect_uri=" + QUrl::toPercentEncoding (Endpoints_.GetBlankPage ().toString ()) +
				"&response_type=token&state=" +
				"&client_id=" + QUrl::toPercentEncoding (ClientId_) +
				"&scope=" + QUrl::toPercentEncoding (scope.join (','), ",");
		url.setQuery (QString::fromLatin1 (query), QUrl::StrictMode);
		return url;
	}
}
