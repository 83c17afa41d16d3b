#pragma once

#include <functional>
#include <list>
#include <memory>
#include <QFuture>
#include <QMap>
#include <QMutex>
#include <QObject>
#include "networkconfig.h"

class QTimer;

namespace Velnor::Util
{
	/** Trims every registered cache directory to its limit once an hour, in the
	 * global thread pool. One instance per process; used by NetworkDiskCache
	 * (exported for the tests and the benchmarks).
	 */
	class UTIL_NETWORK_API NetworkDiskCacheGC : public QObject
	{
		Q_OBJECT
	public:
		using SizeGetter_f = std::function<qint64 ()>;
	private:
		using GettersList_t = std::list<SizeGetter_f>;

		// Caches are created in any thread (QML loader threads as well).
		mutable QMutex DirectoriesMutex_;
		QMap<QString, GettersList_t> Directories_;

		bool IsCollecting_ = false;
		QTimer * const Timer_;

		NetworkDiskCacheGC ();
	public:
		static NetworkDiskCacheGC& Instance ();

		/** Registers the directory with a limit; the guard unregisters it.
		 */
		std::shared_ptr<void> RegisterDirectory (const QString& path, const SizeGetter_f& limit);

		/** The total size of the files below the directory, computed in the pool.
		 */
		QFuture<qint64> GetCurrentSize (const QString& path) const;

		/** The limits in force: for each directory the smallest of its limits.
		 */
		QMap<QString, qint64> GetLimits () const;

		/** Deletes the oldest files below the directory until their total is at or
		 * below the limit; returns the remaining total.
		 */
		static qint64 Collect (const QString& path, qint64 limit);
	public slots:
		void handleCollect ();
	private:
		void UnregisterDirectory (const QString& path, GettersList_t::iterator pos);
	signals:
		/** A collection ended, with the remaining size of each directory.
		 */
		void collected (const QMap<QString, qint64>& sizes);
	};
}
