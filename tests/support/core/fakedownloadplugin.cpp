/*
 * Keeps download jobs by number and reports their end through signals, either when the test asks
 * for it or after a real network fetch. AddJob () stores the entity before it starts a fetch,
 * because FinishJob () looks up the target file by job number. Killing a job only records its
 * number: the job stays in the table, and a fetch under way still reports.
 */
#include "fakedownloadplugin.h"
#include <util/util/signature.h>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QtDebug>

namespace Velnor::TestSupport
{
	FakeDownloadPlugin::FakeDownloadPlugin (QObject *parent)
	: FakePlugin { "org.Velnor.Tests.FakeDownload", QStringLiteral ("Fake download"), parent }
	{
	}

	Entity FakeDownloadPlugin::GetJob (int id) const
	{
		return Jobs_.value (id);
	}

	void FakeDownloadPlugin::FinishJob (int id, const QByteArray& content)
	{
		// An unknown job has an empty location, so nothing is written and jobFinished is still
		// emitted.
		const auto& location = Jobs_.value (id).Location_;
		if (!location.isEmpty ())
		{
			QFile file { location };
			if (!file.open (QIODevice::WriteOnly | QIODevice::Truncate))
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "cannot write"
						<< location
						<< file.errorString ();
				emit jobError (id, IDownload::Error::LocalError);
				return;
			}
			file.write (content);
		}
		// The file went out of scope above and is closed, so a slot can read the whole content.
		emit jobFinished (id);
	}

	void FakeDownloadPlugin::ReportFinished (int id)
	{
		emit jobFinished (id);
	}

	void FakeDownloadPlugin::FailJob (int id, IDownload::Error error)
	{
		emit jobError (id, error);
	}

	qint64 FakeDownloadPlugin::GetDownloadSpeed () const
	{
		return 0;
	}

	qint64 FakeDownloadPlugin::GetUploadSpeed () const
	{
		return 0;
	}

	void FakeDownloadPlugin::StartAll ()
	{
	}

	void FakeDownloadPlugin::StopAll ()
	{
	}

	HandleTestResult FakeDownloadPlugin::CouldDownload (const Entity& entity) const
	{
		// Any value from 0 up answers for every entity, so 0 refuses them all.
		if (Priority_ >= 0)
			return Priority_;
		return entity.Payload_.userType () == QMetaType::QUrl ? 1000 : 0;
	}

	int FakeDownloadPlugin::AddJob (Entity entity)
	{
		// With FirstJobID_ at 100 the jobs get 100, 101 and so on. Changing it between jobs can
		// repeat a number already in use.
		const auto id = FirstJobID_ + NextID_++;
		AddedJobs_ << entity;
		Jobs_ [id] = entity;

		if (AutoFetch_)
			Fetch (id, entity);

		return id;
	}

	void FakeDownloadPlugin::KillTask (int id)
	{
		KilledJobs_ << id;
	}

	void FakeDownloadPlugin::Fetch (int id, const Entity& entity)
	{
		const auto& url = entity.Payload_.toUrl ();
		if (url.scheme () != QLatin1String ("http") && url.scheme () != QLatin1String ("https"))
		{
			// Queued, so that the error arrives after AddJob () has returned and the caller knows
			// the number.
			QMetaObject::invokeMethod (this,
					[this, id] { emit jobError (id, IDownload::Error::NotFound); },
					Qt::QueuedConnection);
			return;
		}

		if (!NAM_)
			NAM_ = new QNetworkAccessManager { this };

		const auto reply = NAM_->get (QNetworkRequest { url });
		connect (reply,
				&QNetworkReply::finished,
				this,
				[this, reply, id]
				{
					// The reply is still emitting its signal here, so it must not be deleted
					// directly.
					reply->deleteLater ();
					if (reply->error () != QNetworkReply::NoError)
					{
						// Without an HTTP answer, as with a refused connection, the status is 0
						// and the error becomes Unknown.
						const auto status = reply->attribute (QNetworkRequest::HttpStatusCodeAttribute).toInt ();
						emit jobError (id,
								status == 404 ? IDownload::Error::NotFound : IDownload::Error::Unknown);
						return;
					}
					FinishJob (id, reply->readAll ());
				});
	}
}
