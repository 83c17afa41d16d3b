/*
 * Follows the playing track and passes it to the sessions, once when it starts and once when it
 * has played long enough. For a track of known length a single-shot timer makes the second call;
 * for one of unknown length, PlaybackStopped decides from the time that has passed.
 */
#include "authmanager.h"
#include <algorithm>
#include "singleaccauth.h"

namespace Velnor::Tollamer
{
	AuthManager::AuthManager (const ICoreProxy_ptr& proxy,
			const ServiceCatalogue& catalogue,
			const SessionConfig& config,
			PasswordKeeper& keeper,
			QObject *parent)
	: QObject { parent }
	, Proxy_ { proxy }
	, Catalogue_ { catalogue }
	, Config_ { config }
	, Keeper_ { keeper }
	, SubmitTimer_ { new QTimer { this } }
	{
		SubmitTimer_->setSingleShot (true);
		connect (SubmitTimer_,
				&QTimer::timeout,
				this,
				&AuthManager::submit);
	}

	void AuthManager::NowPlaying (const Media::TrackInfo& track)
	{
		// Closes the previous track while Current_ still holds it; one of unknown length may be
		// submitted here.
		PlaybackStopped ();

		const auto length = track.Length_;
		if (length && length < 30)
			return;

		// Half the length, but at most 240 seconds: a 200-second track is submitted after 100000
		// ms, a 600-second one after 240000 ms.
		if (length)
			SubmitTimer_->start (std::min (length / 2, 240) * 1000);

		Current_ = { track, Config_.Now_ () };
		for (const auto& logins : Auths_)
			for (const auto& session : logins)
				session.Auth_->NowPlaying (Current_);
	}

	void AuthManager::PlaybackStopped ()
	{
		SubmitTimer_->stop ();
		if (!Current_.IsPresent ())
			return;

		const auto secs = Current_.Timestamp_.secsTo (Config_.Now_ ());
		if (!Current_.Info_.Length_ && secs > 30)
		{
			// Storing the elapsed time, say 45 seconds, gives the services a length and also keeps
			// a second stop from submitting the track again.
			Current_.Info_.Length_ = static_cast<int> (secs);
			submit ();
		}
	}

	SingleAccAuth* AuthManager::GetSession (const QUrl& url, const QString& login) const
	{
		return Auths_.value (url).value (login).Auth_;
	}

	int AuthManager::GetSessionCount () const
	{
		int result = 0;
		for (const auto& logins : Auths_)
			result += logins.size ();
		return result;
	}

	const TrackSubmission& AuthManager::GetCurrent () const
	{
		return Current_;
	}

	int AuthManager::GetSubmitDelay () const
	{
		return SubmitTimer_->isActive () ? SubmitTimer_->interval () : -1;
	}

	void AuthManager::handleAccountAdded (const QUrl& url, const QString& login)
	{
		auto& session = Auths_ [url] [login];
		if (!session.Auth_)
			session.Auth_ = new SingleAccAuth { url, login, Proxy_, Catalogue_, Config_, Keeper_, this };
		// Two rows with the same pair give one session with a count of 2. The first removal lowers
		// it to 1, the second deletes the session.
		++session.Rows_;
	}

	void AuthManager::handleAccountRemoved (const QUrl& url, const QString& login)
	{
		const auto logins = Auths_.find (url);
		if (logins == Auths_.end ())
			return;
		const auto session = logins->find (login);
		if (session == logins->end ())
			return;

		if (--session->Rows_ > 0)
			return;

		delete session->Auth_;
		logins->erase (session);
		if (logins->isEmpty ())
			Auths_.erase (logins);
	}

	void AuthManager::submit ()
	{
		// Goes through the sessions that exist now, so an account added during the track is
		// included.
		for (const auto& logins : Auths_)
			for (const auto& session : logins)
				session.Auth_->Submit (Current_);
	}
}
