/*
 * Declares one account's session as a QObject whose private slots react to timers and network
 * replies, while its owner calls NowPlaying and Submit. The session id and the outstanding track
 * together decide whether a track is sent or queued.
 */
#pragma once

#include <QObject>
#include <QList>
#include <QUrl>
#include <interfaces/core/icoreproxy.h>
#include "sessionconfig.h"
#include "tracksubmission.h"

class QNetworkRequest;

namespace Velnor::Tollamer
{
	class PasswordKeeper;
	class ServiceCatalogue;

	/** The Audioscrobbler 1.2 session of one account: handshake, now-playing notices and
	 * submissions one at a time, with a queue kept in the settings store.
	 */
	class SingleAccAuth : public QObject
	{
		Q_OBJECT

		const ICoreProxy_ptr Proxy_;
		/* Held by reference, as are the next two: all three objects must outlive the session. */
		const ServiceCatalogue& Catalogue_;
		const SessionConfig& Config_;
		PasswordKeeper& Keeper_;
		const QUrl BaseURL_;
		const QString Login_;

		/* Empty while there is no session; the two addresses below are set together with it. */
		QString SID_;
		QUrl NowPlayingUrl_;
		QUrl SubmissionsUrl_;
		/* Keeps a second retry timer from being started while one is pending. */
		bool ReauthScheduled_ = false;

		QList<TrackSubmission> SubmitQueue_;
		/* The track whose reply is awaited; it is not in SubmitQueue_ during that time. */
		TrackSubmission LastSubmit_;
	public:
		SingleAccAuth (const QUrl& url,
				const QString& login,
				const ICoreProxy_ptr& proxy,
				const ServiceCatalogue& catalogue,
				const SessionConfig& config,
				PasswordKeeper& keeper,
				QObject *parent = nullptr);

		void NowPlaying (const TrackSubmission& submission);
		void Submit (const TrackSubmission& submission);

		const QString& GetSessionId () const;
		const QList<TrackSubmission>& GetQueue () const;
		const TrackSubmission& GetInFlight () const;
	private:
		void LoadQueue ();
		void SaveQueue ();
		void Handshake (const QString& password);
		QNetworkRequest MakeRequest (const QUrl& url) const;
		void Post (const QUrl& url, const QByteArray& body, const char *slot);
		void Notify (const QString& text);
	private slots:
		void reauth (bool failed = false);
		void rotateSubmitQueue ();
		void handleHSFinished ();
		void handleSubmission ();
	};
}
