#pragma once

#include <memory>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/media/audiostructs.h>
#include <interfaces/structures.h>
#include "sessionconfig.h"
#include "tracksubmission.h"

namespace Velnor::Tollamer
{
	class PasswordKeeper;
	class ServiceCatalogue;
	class SingleAccAuth;

	/** Decides when a played track counts and hands it to the session of every account.
	 *
	 * One session per (handshake URL, login): rows of the accounts list that name the same
	 * pair share it, and only the removal of the last of them ends it.
	 */
	class AuthManager : public QObject
	{
		Q_OBJECT

		const ICoreProxy_ptr Proxy_;
		const ServiceCatalogue& Catalogue_;
		const SessionConfig Config_;
		PasswordKeeper& Keeper_;

		struct Session
		{
			SingleAccAuth *Auth_ = nullptr;
			int Rows_ = 0;
		};
		QHash<QUrl, QHash<QString, Session>> Auths_;

		TrackSubmission Current_;
		QTimer * const SubmitTimer_;
	public:
		AuthManager (const ICoreProxy_ptr& proxy,
				const ServiceCatalogue& catalogue,
				const SessionConfig& config,
				PasswordKeeper& keeper,
				QObject *parent = nullptr);

		void NowPlaying (const Media::TrackInfo& track);
		void PlaybackStopped ();

		/** The session of the pair, or null. */
		SingleAccAuth* GetSession (const QUrl& url, const QString& login) const;
		int GetSessionCount () const;

		const TrackSubmission& GetCurrent () const;
		/** The running submit timer's interval in milliseconds, or -1. */
		int GetSubmitDelay () const;
	public slots:
		void handleAccountAdded (const QUrl& url, const QString& login);
		void handleAccountRemoved (const QUrl& url, const QString& login);
	private slots:
		void submit ();
	signals:
		void gotEntity (const Velnor::Entity&);
		void delegateEntity (const Velnor::Entity&, int*, QObject**);
	};
}
