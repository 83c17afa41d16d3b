#include "singleaccauth.h"
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <util/sll/urloperator.h>
#include <util/util/settingsstorefile.h>
#include <util/xpc/passutils.h>
#include <util/xpc/util.h>
#include <xsd/namedsettingsmanager.h>
#include "protocol.h"
#include "servicecatalogue.h"

namespace Velnor::Tollamer
{
	SingleAccAuth::SingleAccAuth (const QUrl& url,
			const QString& login,
			const ICoreProxy_ptr& proxy,
			const ServiceCatalogue& catalogue,
			const SessionConfig& config,
			QObject *parent)
	: QObject { parent }
	, Proxy_ { proxy }
	, Catalogue_ { catalogue }
	, Config_ { config }
	, BaseURL_ { url }
	, Login_ { login }
	{
		LoadQueue ();
		reauth ();
	}

	void SingleAccAuth::NowPlaying (const TrackSubmission& submission)
	{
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

	std::unique_ptr<QSettings> SingleAccAuth::OpenQueueGroup () const
	{
		auto settings = Util::OpenSettingsStore (QCoreApplication::organizationName (),
				Util::NamedSettingsManager::GetStoreName ("Tollamer"));
		settings->beginGroup ("Queues");
		settings->beginGroup (BaseURL_.toString ());
		settings->beginGroup (Login_);
		return settings;
	}

	void SingleAccAuth::LoadQueue ()
	{
		const auto settings = OpenQueueGroup ();

		settings->beginGroup ("LastSubmit");
		const auto& last = ReadSubmission (*settings);
		if (last.IsPresent ())
			SubmitQueue_ << last;
		settings->endGroup ();

		const auto size = settings->beginReadArray ("Items");
		for (int i = 0; i < size; ++i)
		{
			settings->setArrayIndex (i);
			const auto& item = ReadSubmission (*settings);
			// Without a time it would read as nothing in flight once posted.
			if (!item.IsPresent ())
			{
				qWarning () << Q_FUNC_INFO
						<< "dropping a queued track without a valid time:"
						<< item.Info_.Artist_
						<< item.Info_.Title_;
				continue;
			}
			SubmitQueue_ << item;
		}
		settings->endArray ();
	}

	void SingleAccAuth::SaveQueue ()
	{
		const auto settings = OpenQueueGroup ();

		settings->remove ("LastSubmit");
		settings->beginGroup ("LastSubmit");
		if (LastSubmit_.IsPresent ())
			WriteSubmission (*settings, LastSubmit_);
		settings->endGroup ();

		settings->beginWriteArray ("Items");
		for (int i = 0; i < SubmitQueue_.size (); ++i)
		{
			settings->setArrayIndex (i);
			WriteSubmission (*settings, SubmitQueue_.at (i));
		}
		settings->endArray ();
	}

	void SingleAccAuth::Post (const QUrl& url, const QByteArray& body, const char *slot)
	{
		QNetworkRequest request { url };
		request.setHeader (QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
		const auto reply = Proxy_->GetNetworkAccessManager ()->post (request, body);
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
		SID_.clear ();

		const auto& timestamp = QByteArray::number (Config_.Now_ ().toSecsSinceEpoch ());
		QUrl url = BaseURL_;
		Util::UrlOperator { url }
				("hs", "true")
				("p", "1.2")
				("c", "tst")
				("v", "1.0")
				("u", Login_)
				("t", QString::fromLatin1 (timestamp));

		const auto& service = Catalogue_.UrlToService (BaseURL_);
		const auto& password = Util::GetPassword ("org.Velnor.Tollamer/" + service + "/" + Login_,
				tr ("Please enter password for account %1 on %2:")
						.arg ("<em>" + Login_ + "</em>")
						.arg (service),
				Proxy_,
				!failed);
		if (password.isEmpty ())
			return;

		Util::UrlOperator { url } ("a", QString::fromLatin1 (MakeToken (password, timestamp)));

		const auto reply = Proxy_->GetNetworkAccessManager ()->get (QNetworkRequest { url });
		connect (reply,
				&QNetworkReply::finished,
				this,
				&SingleAccAuth::handleHSFinished);
	}

	void SingleAccAuth::rotateSubmitQueue ()
	{
		if (SubmitQueue_.isEmpty ())
			return;

		Submit (SubmitQueue_.takeFirst ());
	}

	void SingleAccAuth::handleHSFinished ()
	{
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		reply->deleteLater ();

		const auto& parsed = ParseHandshakeReply (reply->readAll ());
		if (parsed.Status_ == "OK")
		{
			SID_ = parsed.SessionId_;
			NowPlayingUrl_ = parsed.NowPlayingUrl_;
			SubmissionsUrl_ = parsed.SubmissionsUrl_;
			if (!SubmitQueue_.isEmpty ())
				QTimer::singleShot (0, this, &SingleAccAuth::rotateSubmitQueue);
			return;
		}

		Notify (HandshakeFailureText (parsed.Status_, Catalogue_.UrlToService (BaseURL_)));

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
			SubmitQueue_ << LastSubmit_;
			delay = Config_.FailedSubmitDelayMs_;
		}

		LastSubmit_.Clear ();
		SaveQueue ();
		QTimer::singleShot (delay, this, &SingleAccAuth::rotateSubmitQueue);
	}
}
