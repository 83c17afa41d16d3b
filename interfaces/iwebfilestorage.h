#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** A plug-in that uploads local files to web file hosts and tells the
	 * public address of each uploaded file.
	 *
	 * Implementations declare the signal
	 * \code
	 * void fileUploaded (const QString& filename, const QUrl& url);
	 * \endcode
	 * emitted once per finished upload with the path as given to UploadFile ().
	 */
	class IWebFileStorage
	{
	public:
		virtual ~IWebFileStorage () {}

		/** The names of the services a caller may upload to.
		 */
		virtual QStringList GetServiceNames () const = 0;

		/** Starts uploading the file to the service of that name (exact match).
		 * The caller learns of success only by fileUploaded ().
		 */
		virtual void UploadFile (const QString& filename, const QString& service) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IWebFileStorage, VELNOR_IID_IWEBFILESTORAGE)
