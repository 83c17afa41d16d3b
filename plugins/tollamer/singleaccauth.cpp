/*
 * Runs the session of one account over HTTP. The constructor loads the stored queue and asks for
 * the password, the password starts the handshake, and a good reply brings the session id and the
 * addresses to post to. A track goes out at once if there is a session and no submission is
 * outstanding; otherwise it waits in the queue. Each submission reply starts a timer that sends
 * the next queued track, and a failed handshake leads back to reauth.
 */
#include "singleaccauth.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <util/sll/urloperator.h>
#include <util/xpc/util.h>
#include "passwordkeeper.h"
#include "protocol.h"
#include "servicecatalogue.h"

namespace Velnor::Tollamer
{
	SingleAccAuth::SingleAccAuth (const QUrl& url,
			const QString& login,
			const ICoreProxy_ptr& proxy,
			const ServiceCatalogue& catalogue,
			const SessionConfig& config,
			PasswordKeeper& keeper,
			QObject *parent)
	: QObject { parent }
	, Proxy_ { proxy }
	, Catalogue_ { catalogue }
	, Config_ { config }
	, Keeper_ { keeper }
	, BaseURL_ { url }
	, Login_ { login }
	{
		// Loaded before anything can call SaveQueue, which would otherwise write an empty list
		// over the stored tracks.
		LoadQueue ();
		reauth ();
	}

	void SingleAccAuth::NowPlaying (const TrackSubmission& submission)
	{
		// A notice is about the present moment, so without a session it is dropped, not queued.
		if (SID_.isEmpty ())
			return;

		Post (NowPlayingUrl_, MakeRequestBody (SID_, submission, -1), nullptr);
	}

	void SingleAccAuth::Submit (const TrackSubmission& submission)
	{
		if (SID_.isEmpty () || LastSubmit_.IsPresent ())
		{
			SubmitQueue_ << submission;
			SaveQueue ();
			return;
		}

		// Marks the session as busy: later tracks are queued until handleSubmission clears this,
		// which also needs it to requeue the track after a failure.
		LastSubmit_ = submission;
		// Stored while its reply is outstanding, so that a quit loses nothing.
		SaveQueue ();
		Post (SubmissionsUrl_, MakeRequestBody (SID_, submission, 0), SLOT (handleSubmission ()));
	}

	const QString& SingleAccAuth::GetSessionId () const
	{
		return SID_;
	}

	const QList<TrackSubmission>& SingleAccAuth::GetQueue () const
	{
		return SubmitQueue_;
	}

	const TrackSubmission& SingleAccAuth::GetInFlight () const
	{
		return LastSubmit_;
	}

	void SingleAccAuth::LoadQueue ()
	{
		SubmitQueue_ = ReadQueue (*OpenQueueGroup (BaseURL_, Login_));
	}

	void SingleAccAuth::SaveQueue ()
	{
		WriteQueue (*OpenQueueGroup (BaseURL_, Login_), LastSubmit_, SubmitQueue_);
	}

	QNetworkRequest SingleAccAuth::MakeRequest (const QUrl& url) const
	{
		QNetworkRequest request { url };
		// A server that takes the request and never answers would hold the session for ever.
		request.setTransferTimeout (Config_.RequestTimeoutMs_);
		return request;
	}

	void SingleAccAuth::Post (const QUrl& url, const QByteArray& body, const char *slot)
	{
		auto request = MakeRequest (url);
		request.setHeader (QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
		const auto reply = Proxy_->GetNetworkAccessManager ()->post (request, body);
		// The slot finds the reply through sender () and has to delete it; without a slot the
		// reply deletes itself when finished.
		if (slot)
			connect (reply, SIGNAL (finished ()), this, slot);
		else
			connect (reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
	}

	void SingleAccAuth::Notify (const QString& text)
	{
		Proxy_->GetEntityManager ()->HandleEntity (Util::MakeNotification ("Tollamer", text, PriorityCritical), nullptr);
	}

	void SingleAccAuth::reauth (bool failed)
	{
		ReauthScheduled_ = false;
		// With the id gone, tracks submitted during the new handshake are queued.
		SID_.clear ();

		const auto& service = Catalogue_.UrlToService (BaseURL_);
		// The password's key is, for example, "org.Velnor.Tollamer/libre.fm/alice".
		Keeper_.Request ("org.Velnor.Tollamer/" + service + "/" + Login_,
				tr ("Please enter password for account %1 on %2:")
						.arg ("<em>" + Login_ + "</em>")
						.arg (service),
				failed,
				this,
				[this] (const QString& password) { Handshake (password); });
	}

	void SingleAccAuth::Handshake (const QString& password)
	{
		// Cancelled: no session until the account is added again or the next start.
		if (password.isEmpty ())
			return;

		// Read once, because the token is computed from the same digits that are sent as "t".
		const auto& timestamp = QByteArray::number (Config_.Now_ ().toSecsSinceEpoch ());
		QUrl url = BaseURL_;
		Util::UrlOperator { url }
				("hs", "true")
				("p", "1.2")
				("c", "tst")
				("v", "1.0")
				("u", Login_)
				("t", QString::fromLatin1 (timestamp))
				("a", QString::fromLatin1 (MakeToken (password, timestamp)));

		const auto reply = Proxy_->GetNetworkAccessManager ()->get (MakeRequest (url));
		connect (reply,
				&QNetworkReply::finished,
				this,
				&SingleAccAuth::handleHSFinished);
	}

	void SingleAccAuth::rotateSubmitQueue ()
	{
		if (SubmitQueue_.isEmpty ())
			return;

		// If a new track was sent in the meantime, Submit puts this one back at the end of the
		// queue, so it is not lost but changes its place.
		Submit (SubmitQueue_.takeFirst ());
	}

	void SingleAccAuth::handleHSFinished ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		reply->deleteLater ();

		const auto& parsed = ParseHandshakeReply (reply->readAll ());
		if (parsed.GrantsSession ())
		{
			SID_ = parsed.SessionId_;
			NowPlayingUrl_ = parsed.NowPlayingUrl_;
			SubmissionsUrl_ = parsed.SubmissionsUrl_;
			// Starts on tracks left from before the session; the other rotations are started by
			// submission replies.
			if (!SubmitQueue_.isEmpty ())
				QTimer::singleShot (0, this, &SingleAccAuth::rotateSubmitQueue);
			return;
		}

		Notify (HandshakeFailureText (parsed.Status_, Catalogue_.UrlToService (BaseURL_)));

		// A wrong password is asked for again at once; the other failures wait for ReauthDelayMs_,
		// 120 seconds by default, and then use the password request without the failed flag.
		if (parsed.Status_ == "BADAUTH")
		{
			reauth (true);
			return;
		}

		if (!ReauthScheduled_)
		{
			ReauthScheduled_ = true;
			QTimer::singleShot (Config_.ReauthDelayMs_, this, [this] { reauth (); });
		}
	}

	void SingleAccAuth::handleSubmission ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		reply->deleteLater ();

		int delay = Config_.SubmitDelayMs_;
		if (IsSubmissionAccepted (reply->readAll ()))
			qDebug () << Q_FUNC_INFO
					<< "submitted to"
					<< BaseURL_
					<< Login_;
		else
		{
			// The failed track goes behind those already waiting, and the next attempt comes after
			// 60 instead of 10 seconds by default.
			SubmitQueue_ << LastSubmit_;
			delay = Config_.FailedSubmitDelayMs_;
		}

		// Cleared after the requeueing, which copies it, and before the save, which would
		// otherwise store the track as still outstanding.
		LastSubmit_.Clear ();
		SaveQueue ();
		QTimer::singleShot (delay, this, &SingleAccAuth::rotateSubmitQueue);
	}
}
