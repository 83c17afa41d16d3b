#pragma once

#include <QObject>
#include <QString>
#include <interfaces/core/icoreproxy.h>

namespace Velnor::Tribbet
{
	class PendingUploadBase;

	/** A file host that uploads can go to.
	 */
	class ServiceBase : public QObject
	{
	protected:
		const ICoreProxy_ptr Proxy_;
	public:
		ServiceBase (const ICoreProxy_ptr& proxy, QObject *parent);

		/** The name callers choose the service by.
		 */
		virtual QString GetName () const = 0;

		/** The exclusive bound of the sizes of files the service is listed for.
		 */
		virtual qint64 GetMaxFileSize () const = 0;

		/** Starts uploading the file; the upload is a child of the service.
		 * Null when the upload cannot start.
		 */
		virtual PendingUploadBase* UploadFile (const QString& path) = 0;
	};
}
