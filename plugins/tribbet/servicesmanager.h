#pragma once

#include <memory>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <interfaces/core/icoreproxy.h>

namespace Velnor::Tribbet
{
	class PendingUploadBase;
	class ServiceBase;

	/** The file hosts in a fixed order, and uploads to them by name.
	 */
	class ServicesManager : public QObject
	{
		Q_OBJECT

		const ICoreProxy_ptr Proxy_;
		QList<std::shared_ptr<ServiceBase>> Services_;
	public:
		/** The one service is the file host fileHost (host[:port]).
		 */
		ServicesManager (const ICoreProxy_ptr& proxy, const QString& fileHost);
		~ServicesManager () override;

		/** The names of the services whose size limit exceeds the size of the file
		 * (0 for an empty path or a missing file).
		 */
		QStringList GetNames (const QString& path) const;

		/** Starts uploading the file to the service of exactly that name, whatever
		 * the file's size; null when there is no such service or it refuses.
		 */
		PendingUploadBase* Upload (const QString& path, const QString& service);
	signals:
		void fileUploaded (const QString& filename, const QUrl& url);
	};
}
