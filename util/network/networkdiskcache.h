#pragma once

#include <memory>
#include <QHash>
#include <QList>
#include <QNetworkDiskCache>
#include <QRecursiveMutex>
#include <QUrl>
#include "networkconfig.h"

namespace Velnor::Util
{
	/** An HTTP disk cache under the per-user cache location, safe to use from
	 * several threads. Its size is enforced by the process-wide collector, not
	 * by expire().
	 */
	class UTIL_NETWORK_API NetworkDiskCache : public QNetworkDiskCache
	{
		Q_OBJECT

		// Recursive: the base cache calls overridden functions (data() may call
		// remove()) with the lock held.
		mutable QRecursiveMutex InsertRemoveMutex_;
		qint64 CurrentSize_ = -1;
		bool SizeScanPending_ = false;

		QHash<QIODevice*, QUrl> PendingDev2Url_;
		QHash<QUrl, QList<QIODevice*>> PendingUrl2Devs_;

		std::shared_ptr<void> GcGuard_;
	public:
		/** Uses the directory "network/<subDir>" of the user cache location.
		 *
		 * @throws std::runtime_error if the directory cannot be created.
		 */
		explicit NetworkDiskCache (const QString& subDir, QObject *parent = nullptr);
		~NetworkDiskCache () override;

		qint64 cacheSize () const override;
		QIODevice* data (const QUrl& url) override;
		void insert (QIODevice *device) override;
		QNetworkCacheMetaData metaData (const QUrl& url) override;
		QIODevice* prepare (const QNetworkCacheMetaData& metaData) override;
		bool remove (const QUrl& url) override;
		void updateMetaData (const QNetworkCacheMetaData& metaData) override;
	protected:
		qint64 expire () override;
	};
}
