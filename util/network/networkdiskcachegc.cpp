/*
 * Trims registered directories to a size limit, oldest files first. Registering returns a guard
 * whose release withdraws the limit again; several limits on one directory live side by side and
 * the smallest wins. The timer calls handleCollect(), which reads the limits in the calling
 * thread, hands the scanning and deleting to the thread pool and reports the remaining sizes
 * through a signal. The mutex guards the directory map, as caches register from different threads.
 */
#include "networkdiskcachegc.h"
#include <util/util/signature.h>
#include <algorithm>
#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <QtConcurrentRun>
#include <QtDebug>

namespace Velnor::Util
{
	namespace
	{
		// Files_ iterates from the oldest file on; a multimap, since files made in the same
		// millisecond share a key.
		struct ScanResult
		{
			// By creation time, in milliseconds since the epoch (cheaper to compare
			// than local date-times).
			QMultiMap<qint64, QString> Files_;
			qint64 TotalSize_ = 0;
		};

		qint64 GetCreationTime (const QFileInfo& info)
		{
			const auto& birth = info.fileTime (QFileDevice::FileBirthTime);
			// Not every file system records a birth time; the last modification then stands in.
			return (birth.isValid () ? birth : info.fileTime (QFileDevice::FileModificationTime)).toMSecsSinceEpoch ();
		}

		ScanResult ScanDirectory (const QString& path)
		{
			ScanResult result;
			QDirIterator it { path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories };
			while (it.hasNext ())
			{
				it.next ();
				const auto& info = it.fileInfo ();
				result.Files_.insert (GetCreationTime (info), info.filePath ());
				result.TotalSize_ += info.size ();
			}
			return result;
		}
	}

	NetworkDiskCacheGC::NetworkDiskCacheGC ()
	: Timer_ { new QTimer { this } }
	{
		// Queued connections and signal spies need the argument type of collected() registered.
		qRegisterMetaType<QMap<QString, qint64>> ("QMap<QString,qint64>");

		Timer_->setInterval (60 * 60 * 1000);
		connect (Timer_,
				&QTimer::timeout,
				this,
				&NetworkDiskCacheGC::handleCollect);

		// The collector lives in the application's thread even when a loader
		// thread creates the first cache.
		const auto app = QCoreApplication::instance ();
		if (app && app->thread () != QThread::currentThread ())
		{
			moveToThread (app->thread ());
			// A timer must be started in its own thread, and as a child it has just moved with the
			// collector; hence the queued call.
			QMetaObject::invokeMethod (Timer_, "start", Qt::QueuedConnection);
		}
		else
			Timer_->start ();
	}

	NetworkDiskCacheGC& NetworkDiskCacheGC::Instance ()
	{
		// The language makes this initialization thread-safe, so two threads creating their first
		// caches at once get the same collector.
		static NetworkDiskCacheGC gc;
		return gc;
	}

	std::shared_ptr<void> NetworkDiskCacheGC::RegisterDirectory (const QString& path, const SizeGetter_f& limit)
	{
		GettersList_t::iterator pos;
		{
			QMutexLocker locker { &DirectoriesMutex_ };
			auto& list = Directories_ [path];
			// List iterators stay valid while other entries come and go, so pos marks this
			// registration until its guard erases it.
			list.push_front (limit);
			pos = list.begin ();
		}

		// The pointer itself is null; what counts is the deleter, which runs for a null pointer
		// too when the last copy goes.
		return std::shared_ptr<void> (nullptr,
				[this, path, pos] (void*) { UnregisterDirectory (path, pos); });
	}

	void NetworkDiskCacheGC::UnregisterDirectory (const QString& path, GettersList_t::iterator pos)
	{
		QMutexLocker locker { &DirectoriesMutex_ };
		const auto dirPos = Directories_.find (path);
		if (dirPos == Directories_.end ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown directory"
					<< path;
			return;
		}

		dirPos->erase (pos);
		// Without a limit left the directory is forgotten and no longer collected.
		if (dirPos->empty ())
			Directories_.erase (dirPos);
	}

	QFuture<qint64> NetworkDiskCacheGC::GetCurrentSize (const QString& path) const
	{
		return QtConcurrent::run ([path] { return ScanDirectory (path).TotalSize_; });
	}

	QMap<QString, qint64> NetworkDiskCacheGC::GetLimits () const
	{
		// The limit functions are called outside the lock: they take their
		// cache's own lock.
		QList<QPair<QString, GettersList_t>> directories;
		{
			QMutexLocker locker { &DirectoriesMutex_ };
			for (auto i = Directories_.cbegin (), end = Directories_.cend (); i != end; ++i)
				directories.append ({ i.key (), *i });
		}

		QMap<QString, qint64> result;
		for (const auto& [path, getters] : directories)
		{
			if (getters.empty ())
				continue;
			// Two caches with limits of 6 and 3 MiB on one directory yield 3 MiB.
			auto limit = getters.front () ();
			for (const auto& getter : getters)
				limit = std::min (limit, getter ());
			result [path] = limit;
		}
		return result;
	}

	qint64 NetworkDiskCacheGC::Collect (const QString& path, qint64 limit)
	{
		qDebug () << VELNOR_FUNC_INFO << "running..." << path << limit;

		auto scan = ScanDirectory (path);
		// Eight files of 1 MiB with a limit of 3 MiB: five go, then the total equals the limit and
		// the loop stops.
		for (auto i = scan.Files_.cbegin (), end = scan.Files_.cend ();
				i != end && scan.TotalSize_ > limit; ++i)
		{
			QFile file { *i };
			// The size is read before the removal, as the file has none afterwards.
			scan.TotalSize_ -= file.size ();
			file.remove ();
		}

		qDebug () << "collector finished" << scan.TotalSize_;
		return scan.TotalSize_;
	}

	void NetworkDiskCacheGC::handleCollect ()
	{
		if (IsCollecting_)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "already collecting";
			return;
		}

		const auto& limits = GetLimits ();
		if (limits.isEmpty ())
			return;

		IsCollecting_ = true;

		const auto watcher = new QFutureWatcher<QMap<QString, qint64>> { this };
		connect (watcher,
				&QFutureWatcherBase::finished,
				this,
				[this, watcher]
				{
					watcher->deleteLater ();
					// Cleared before the signal, so a directly connected slot can start the next
					// collection.
					IsCollecting_ = false;
					emit collected (watcher->result ());
				});
		// The lambda holds its own copy of the limits and needs neither the map nor its lock.
		watcher->setFuture (QtConcurrent::run ([limits]
				{
					QMap<QString, qint64> sizes;
					for (auto i = limits.begin (), end = limits.end (); i != end; ++i)
						sizes [i.key ()] = i.key ().isEmpty () ? 0 : Collect (i.key (), i.value ());
					return sizes;
				}));
	}
}
