/*
 * Delegates a download entity on construction and turns the plug-in's report into one call of the
 * continuation: Right on success, Left on error. The URL constructors download to a temporary file
 * and wrap the continuation so that it receives the content. After the first report for its job
 * the handler disconnects from the plug-in and deletes itself; if nothing takes the entity, the
 * constructor throws.
 */
#include "downloadhandler.h"
#include <optional>
#include <stdexcept>
#include <QFile>
#include <QtDebug>
#include <interfaces/core/ientitymanager.h>
#include <util/sys/paths.h>
#include "util.h"
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		QString MakeTemporaryLocation ()
		{
			const auto& name = GetTemporaryName (QStringLiteral ("vn_temp.XXXXXX"));
			if (name.isEmpty ())
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "cannot make a temporary file name";
				// Thrown while Entity_ is initialised, so the constructor ends before anything is
				// delegated.
				throw std::runtime_error { "Cannot make a temporary file name." };
			}
			return name;
		}

		Entity MakeRequest (const QUrl& url, const QMap<QString, QVariant>& extras)
		{
			auto entity = MakeEntity (url,
					MakeTemporaryLocation (),
					DownloadHandlerBit02 | DownloadHandlerBit20 | DownloadHandlerBit40 | DownloadHandlerBit80);
			entity.Additional_ = extras;
			return entity;
		}
	}

	DownloadHandler::DownloadHandler (const Entity& entity,
			IEntityManager *entityManager,
			const JobCont_t& cont,
			QObject *parent)
	: QObject { parent }
	, Entity_ { entity }
	, Cont_ { cont }
	{
		Delegate (entityManager);
	}

	DownloadHandler::DownloadHandler (const QUrl& url,
			const QMap<QString, QVariant>& extras,
			IEntityManager *entityManager,
			const ContentCont_t& cont,
			QObject *parent)
	: QObject { parent }
	, Entity_ { MakeRequest (url, extras) }
	, Cont_ { WrapContentCont (cont) }
	{
		Delegate (entityManager);
	}

	DownloadHandler::DownloadHandler (const QUrl& url,
			IEntityManager *entityManager,
			const ContentCont_t& cont,
			QObject *parent)
	: DownloadHandler { url, {}, entityManager, cont, parent }
	{
	}

	// Runs while Cont_ is initialised and only captures this; Entity_ is read when the job reports
	// success.
	DownloadHandler::JobCont_t DownloadHandler::WrapContentCont (const ContentCont_t& cont)
	{
		return
		{
			[cont] (IDownload::Error error) { cont.Left (error); },
			[this, cont]
			{
				// The caller may destroy this handler from its continuation.
				const auto location = Entity_.Location_;
				QFile file { location };
				if (file.open (QIODevice::ReadOnly))
				{
					const auto& data = file.readAll ();
					file.close ();
					cont.Right (data);
				}
				else
				{
					qWarning () << VELNOR_FUNC_INFO
							<< "cannot open downloaded file"
							<< location
							<< file.errorString ();
					cont.Left (IDownload::Error::LocalError);
				}
				QFile::remove (location);
			}
		};
	}

	void DownloadHandler::Delegate (IEntityManager *entityManager)
	{
		// Registered once under the name used in the signal signature, as Qt needs it to queue an
		// argument of this type.
		static const auto registered = qRegisterMetaType<IDownload::Error> ("IDownload::Error");
		Q_UNUSED (registered)

		if (!entityManager)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "null entity manager";
			throw std::runtime_error { "Cannot delegate entity." };
		}

		const auto& result = entityManager->DelegateEntity (Entity_, nullptr);
		if (!result.Handler_)
			throw std::runtime_error { "Cannot delegate entity." };

		JobID_ = result.ID_;

		// String-based connections look the signals up at run time, so the plug-in's class need
		// not be known here.
		connect (result.Handler_,
				SIGNAL (jobFinished (int)),
				this,
				SLOT (handleFinished (int)));
		connect (result.Handler_,
				SIGNAL (jobError (int, IDownload::Error)),
				this,
				SLOT (handleError (int, IDownload::Error)));
	}

	std::optional<DownloadHandler::JobCont_t> DownloadHandler::TakeJobReport (int id)
	{
		// Reports with another job ID are ignored and leave the handler connected.
		if (id != JobID_)
			return {};

		// A plug-in may report a job twice: only the first report counts.
		if (const auto plugin = sender ())
			disconnect (plugin, nullptr, this, nullptr);
		// Deletion waits for the event loop, so the slot and the continuation can still finish.
		deleteLater ();

		// A copy, since the continuation may destroy this handler.
		return Cont_;
	}

	void DownloadHandler::handleFinished (int id)
	{
		// The reference keeps the returned copy alive until the call is over.
		if (const auto& cont = TakeJobReport (id))
			cont->Right ();
	}

	void DownloadHandler::handleError (int id, IDownload::Error error)
	{
		if (const auto& cont = TakeJobReport (id))
			cont->Left (error);
	}
}
