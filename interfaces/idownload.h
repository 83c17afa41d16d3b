#pragma once

#include <QMetaType>
#include <QtPlugin>
#include <interfaces/structures.h>
#include <interfaces/ientityhandler.h>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** Implemented by downloaders.
	 *
	 * The root object of a downloader also declares and emits the Qt signals
	 * jobFinished (int id) and jobError (int id, IDownload::Error error),
	 * spelled exactly so, for the identifiers AddJob returned.
	 */
	class IDownload
	{
	public:
		/** Why a job failed.
		 */
		enum class Error
		{
			NoError = 0,
			Unknown = 1,
			NotFound = 2,
			AccessDenied = 3,
			/** The downloaded file cannot be read.
			 */
			LocalError = 4
		};

		virtual qint64 GetDownloadSpeed () const = 0;
		virtual qint64 GetUploadSpeed () const = 0;

		virtual void StartAll () = 0;
		virtual void StopAll () = 0;

		virtual HandleTestResult CouldDownload (const Entity& entity) const = 0;

		/** Starts a job and returns its identifier.
		 */
		virtual int AddJob (Entity entity) = 0;

		virtual void KillTask (int id) = 0;

		virtual ~IDownload () {}
	};
}

Q_DECLARE_METATYPE (Velnor::IDownload::Error)
Q_DECLARE_INTERFACE (Velnor::IDownload, VELNOR_IID_IDOWNLOAD)
