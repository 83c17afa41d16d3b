/*
 * Puts one lock around Qt's disk cache and keeps a running total of its size. prepare() records
 * the device it hands out, insert() takes a device only while it is on record, and remove()
 * strikes off the devices of its URL. The total starts unknown, at -1; expire() starts a scan in
 * the background to find it, and later inserts add to it. Old files are left to the collector,
 * with which the constructor registers the directory.
 */
#include "networkdiskcache.h"
#include <util/util/signature.h>
#include <QDir>
#include <QFutureWatcher>
#include <QMutexLocker>
#include <QtDebug>
#include <util/sys/paths.h>
#include <util/util/privatedirs.h>
#include "networkdiskcachegc.h"

namespace Velnor::Util
{
	NetworkDiskCache::NetworkDiskCache (const QString& subDir, QObject *parent)
	: QNetworkDiskCache { parent }
	{
		setCacheDirectory (GetUserDir (UserDir::Cache, "network/" + subDir).absolutePath ());
		// Qt has made its folders inside, two levels of them, with the umask's mode.
		const QDir dir { cacheDirectory () };
		// Links are left out, so the walk does not step through one into a folder elsewhere.
		const auto filter = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;
		for (const auto& child : dir.entryList (filter))
		{
			MakePrivateDirs (dir.path (), child);
			for (const auto& grandchild : QDir { dir.filePath (child) }.entryList (filter))
				MakePrivateDirs (dir.path (), child + '/' + grandchild);
		}
		// The limit is passed as a function, so a later setMaximumCacheSize() still counts at the
		// next collection.
		GcGuard_ = NetworkDiskCacheGC::Instance ().RegisterDirectory (cacheDirectory (),
				[this] { return maximumCacheSize (); });
	}

	NetworkDiskCache::~NetworkDiskCache ()
	{
		GcGuard_.reset ();
	}

	qint64 NetworkDiskCache::cacheSize () const
	{
		QMutexLocker locker { &InsertRemoveMutex_ };
		return CurrentSize_;
	}

	QIODevice* NetworkDiskCache::data (const QUrl& url)
	{
		QMutexLocker locker { &InsertRemoveMutex_ };
		return QNetworkDiskCache::data (url);
	}

	void NetworkDiskCache::insert (QIODevice *device)
	{
		QMutexLocker locker { &InsertRemoveMutex_ };
		const auto pos = PendingDev2Url_.find (device);
		if (pos == PendingDev2Url_.end ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "stall device detected";
			return;
		}

		// A copy, because the entry it comes from is erased next.
		const auto url = *pos;
		PendingDev2Url_.erase (pos);
		auto& devices = PendingUrl2Devs_ [url];
		// Several devices can be pending for one URL; the list goes with the last of them.
		devices.removeAll (device);
		if (devices.isEmpty ())
			PendingUrl2Devs_.remove (url);

		// While the size is still unknown the scan under way counts the new file.
		if (CurrentSize_ >= 0)
			CurrentSize_ += device->size ();

		QNetworkDiskCache::insert (device);
	}

	QNetworkCacheMetaData NetworkDiskCache::metaData (const QUrl& url)
	{
		QMutexLocker locker { &InsertRemoveMutex_ };
		return QNetworkDiskCache::metaData (url);
	}

	QIODevice* NetworkDiskCache::prepare (const QNetworkCacheMetaData& metaData)
	{
		QMutexLocker locker { &InsertRemoveMutex_ };
		const auto device = QNetworkDiskCache::prepare (metaData);
		if (!device)
			return nullptr;

		PendingDev2Url_ [device] = metaData.url ();
		PendingUrl2Devs_ [metaData.url ()] << device;
		return device;
	}

	bool NetworkDiskCache::remove (const QUrl& url)
	{
		QMutexLocker locker { &InsertRemoveMutex_ };
		// A download still under way for this URL loses its record, so its later insert() is
		// refused.
		for (const auto device : PendingUrl2Devs_.take (url))
			PendingDev2Url_.remove (device);
		return QNetworkDiskCache::remove (url);
	}

	void NetworkDiskCache::updateMetaData (const QNetworkCacheMetaData& metaData)
	{
		QMutexLocker locker { &InsertRemoveMutex_ };
		QNetworkDiskCache::updateMetaData (metaData);
	}

	qint64 NetworkDiskCache::expire ()
	{
		QMutexLocker locker { &InsertRemoveMutex_ };
		if (CurrentSize_ >= 0)
			return CurrentSize_;
		if (SizeScanPending_)
			return maximumCacheSize () * 8 / 10;
		SizeScanPending_ = true;

		const auto watcher = new QFutureWatcher<qint64> { this };
		connect (watcher,
				&QFutureWatcherBase::finished,
				this,
				[this, watcher]
				{
					watcher->deleteLater ();
					QMutexLocker locker { &InsertRemoveMutex_ };
					CurrentSize_ = watcher->result ();
					SizeScanPending_ = false;
				});
		// The future is set after connecting, so that a scan which ends quickly is not missed.
		watcher->setFuture (NetworkDiskCacheGC::Instance ().GetCurrentSize (cacheDirectory ()));

		// An estimate below the limit until the scan ends: 10 MiB gives 8 MiB.
		return maximumCacheSize () * 8 / 10;
	}
}
