#pragma once

#include <optional>
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <interfaces/structures.h>
#include <interfaces/idownload.h>
#include <util/sll/eithercont.h>
#include "xpcconfig.h"

namespace Velnor
{
	class IEntityManager;
}

namespace Velnor::Util
{
	/** Has an entity downloaded by whichever download plug-in takes it and
	 * calls one continuation when the job ends, then deletes itself.
	 *
	 * Create it with new. The constructors throw std::runtime_error when no
	 * plug-in takes the job.
	 */
	class UTIL_XPC_API DownloadHandler : public QObject
	{
		Q_OBJECT
	public:
		using JobCont_t = EitherCont<void (IDownload::Error), void ()>;
		using ContentCont_t = EitherCont<void (IDownload::Error), void (QByteArray)>;
	private:
		Entity Entity_;
		JobCont_t Cont_;
		int JobID_ = -1;
	public:
		/** Delegates the entity; the right continuation is called when the
		 * job is done.
		 */
		DownloadHandler (const Entity& entity,
				IEntityManager *entityManager,
				const JobCont_t& cont,
				QObject *parent = nullptr);

		/** Downloads the URL into a temporary file and gives its content to
		 * the right continuation; the extras go to the request's Additional_.
		 */
		DownloadHandler (const QUrl& url,
				const QMap<QString, QVariant>& extras,
				IEntityManager *entityManager,
				const ContentCont_t& cont,
				QObject *parent = nullptr);

		DownloadHandler (const QUrl& url,
				IEntityManager *entityManager,
				const ContentCont_t& cont,
				QObject *parent = nullptr);
	private:
		JobCont_t WrapContentCont (const ContentCont_t& cont);
		void Delegate (IEntityManager *entityManager);

		/** For a report of this handler's job: stops listening, schedules the
		 * deletion and gives the continuations to call.
		 */
		std::optional<JobCont_t> TakeJobReport (int id);
	private slots:
		void handleFinished (int id);
		void handleError (int id, IDownload::Error error);
	};
}
