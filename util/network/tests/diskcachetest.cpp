/*
 * Checks the disk cache and its collector on real directories, with files written through the
 * cache or straight into its folder. The collector is one object for the whole process, so the
 * tests use different directory names, and a cache registers on construction and leaves on
 * destruction. Collections are started by hand rather than by the hourly timer, and their result
 * is awaited through the collected() signal. The last two tests use several threads, to check the
 * registry and the running total.
 */
#include <atomic>
#include <memory>
#include <QtTest>
#include <QDirIterator>
#include <QNetworkCacheMetaData>
#include <QThread>
#include <util/network/networkdiskcache.h>
#include <util/network/networkdiskcachegc.h>

namespace Velnor::Util
{
	namespace
	{
		QNetworkCacheMetaData MakeMeta (const QUrl& url)
		{
			QNetworkCacheMetaData meta;
			meta.setUrl (url);
			// Without this flag Qt's cache prepares no device and returns null.
			meta.setSaveToDisk (true);
			meta.setExpirationDate (QDateTime::currentDateTime ().addDays (1));
			return meta;
		}

		void WriteFile (const QString& path, qint64 size)
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly));
			QCOMPARE (file.write (QByteArray (static_cast<int> (size), 'x')), size);
		}

		int CountFiles (const QString& dir)
		{
			int count = 0;
			QDirIterator it { dir, QDir::Files, QDirIterator::Subdirectories };
			while (it.hasNext ())
			{
				it.next ();
				++count;
			}
			return count;
		}

		// The spy exists before the collection starts, so the signal cannot slip by. On a timeout
		// the map is empty, and a lookup in it gives 0.
		QMap<QString, qint64> Collect ()
		{
			auto& gc = NetworkDiskCacheGC::Instance ();
			QSignalSpy spy { &gc, &NetworkDiskCacheGC::collected };
			gc.handleCollect ();
			if (!spy.wait (60000))
				return {};
			return spy.at (0).at (0).value<QMap<QString, qint64>> ();
		}

		const qint64 MiB = 1024 * 1024;

		// Opens the protected expire() to the tests.
		struct TestCache : NetworkDiskCache
		{
			using NetworkDiskCache::NetworkDiskCache;
			using NetworkDiskCache::expire;
		};
	}

	class DiskCacheTest : public QObject
	{
		Q_OBJECT
	private slots:
		void freshCacheEstimates ()
		{
			TestCache cache { "fresh" };
			cache.setMaximumCacheSize (10 * MiB);
			// A value of -1 means that the size has not been scanned yet.
			QCOMPARE (cache.cacheSize (), qint64 { -1 });

			// The size is unknown: expire() starts a scan and answers an estimate.
			QCOMPARE (cache.expire (), 8 * MiB);
			QTRY_COMPARE (cache.cacheSize () >= 0, true);
			const auto before = cache.cacheSize ();

			const auto device = cache.prepare (MakeMeta (QUrl { "http://example.com/a" }));
			QVERIFY (device);
			device->write ("hello");
			cache.insert (device);
			// At least the five bytes of "hello" must be added; the device may hold more than the
			// body.
			QVERIFY (cache.cacheSize () >= before + 5);
		}

		void stallDevices ()
		{
			NetworkDiskCache cache { "stall" };
			const QUrl url { "http://example.com/b" };

			const auto device = cache.prepare (MakeMeta (url));
			QVERIFY (device);
			device->write ("data");
			// Takes the device off the record, so the insert() below must refuse it by its pointer
			// alone, without touching the object.
			cache.remove (url);
			// The expected warning is part of the test: it fails if the message does not appear.
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "stall device detected" });
			cache.insert (device);
			// The base cache dropped the device with the removed entry.
			QVERIFY (!cache.data (url));

			// A device that did not come from prepare() must be refused in the same way.
			QBuffer foreign;
			foreign.open (QIODevice::ReadWrite);
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "stall device detected" });
			cache.insert (&foreign);
		}

		void hugeLimitStays64Bit ()
		{
			NetworkDiskCache cache { "huge" };
			// 3000 MiB are 3145728000 bytes, more than a signed 32-bit number can hold.
			const auto limit = qint64 { 3000 } * MiB;
			cache.setMaximumCacheSize (limit);
			QCOMPARE (NetworkDiskCacheGC::Instance ().GetLimits ().value (cache.cacheDirectory ()), limit);
		}

		void twoCachesOneDirectory ()
		{
			auto big = std::make_unique<NetworkDiskCache> ("shared");
			auto small = std::make_unique<NetworkDiskCache> ("shared");
			big->setMaximumCacheSize (6 * MiB);
			small->setMaximumCacheSize (3 * MiB);
			const auto& dir = big->cacheDirectory ();
			QCOMPARE (small->cacheDirectory (), dir);

			for (int i = 0; i < 8; ++i)
				WriteFile (dir + QString { "/file%1" }.arg (i), MiB);

			// Eight files of 1 MiB meet limits of 6 and 3 MiB. The smaller one wins, so five files
			// go and three stay.
			QCOMPARE (Collect ().value (dir), 3 * MiB);
			QCOMPARE (CountFiles (dir), 3);

			// Brings the directory back to eight files. With the small cache gone the limit is 6
			// MiB, and two more go.
			for (int i = 0; i < 5; ++i)
				WriteFile (dir + QString { "/more%1" }.arg (i), MiB);
			small.reset ();
			QCOMPARE (NetworkDiskCacheGC::Instance ().GetLimits ().value (dir), 6 * MiB);
			QCOMPARE (Collect ().value (dir), 6 * MiB);

			big.reset ();
			// The last cache takes the directory out of the registry.
			QVERIFY (!NetworkDiskCacheGC::Instance ().GetLimits ().contains (dir));
		}

		void deletesOldestFirst ()
		{
			NetworkDiskCache cache { "oldest" };
			cache.setMaximumCacheSize (5 * MiB);
			const auto& dir = cache.cacheDirectory ();
			QDir {}.mkpath (dir + "/sub");
			// The files alternate between the folder and its subfolder, so the order by age must
			// hold across both. The pause gives them distinct creation times.
			for (int i = 0; i < 10; ++i)
			{
				WriteFile (dir + QString { i % 2 ? "/sub/%1" : "/%1" }.arg (i), MiB);
				QTest::qWait (20);
			}

			QCOMPARE (Collect ().value (dir), 5 * MiB);
			// Half of the 10 MiB must go, which is files 0 to 4.
			for (int i = 0; i < 10; ++i)
				QCOMPARE (QFile::exists (dir + QString { i % 2 ? "/sub/%1" : "/%1" }.arg (i)), i >= 5);

			// At the limit nothing more goes.
			QCOMPARE (Collect ().value (dir), 5 * MiB);
			QCOMPARE (CountFiles (dir), 5);
		}

		void trimsManyEntriesInThePool ()
		{
			NetworkDiskCache cache { "many" };
			const auto& dir = cache.cacheDirectory ();
			const int count = 10000;
			for (int i = 0; i < count; ++i)
				WriteFile (dir + QString { "/%1.d" }.arg (i), 100);
			// A quarter of the data: 250000 bytes, or 2500 files of 100 bytes.
			cache.setMaximumCacheSize (count * 100 / 4);

			auto& gc = NetworkDiskCacheGC::Instance ();
			QSignalSpy spy { &gc, &NetworkDiskCacheGC::collected };

			int ticks = 0;
			// Stays at -1 if the signal does not come, which fails the check below just as 0 does.
			int ticksAtFinish = -1;
			QTimer timer;
			timer.setInterval (1);
			// The timer ticks only while this thread's event loop runs, so ticks before the end
			// show that the collector did not block it.
			connect (&timer, &QTimer::timeout, [&ticks] { ++ticks; });
			connect (&gc, &NetworkDiskCacheGC::collected, [&] { ticksAtFinish = ticks; });
			timer.start ();

			gc.handleCollect ();
			// The walk and deletions run elsewhere: nothing is reported yet.
			QCOMPARE (spy.count (), 0);
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "already collecting" });
			// The first run has not reported yet, so the second call must warn and return.
			gc.handleCollect ();

			QVERIFY (spy.wait (60000));
			QVERIFY2 (ticksAtFinish > 0, "the GUI thread answered while the collector ran");
			const auto& sizes = spy.at (0).at (0).value<QMap<QString, qint64>> ();
			QCOMPARE (sizes.value (dir), qint64 { count * 100 / 4 });
			QCOMPARE (CountFiles (dir), count / 4);
		}

		void cachesFromManyThreads ()
		{
			std::atomic<int> made { 0 };
			QList<QThread*> threads;
			for (int t = 0; t < 6; ++t)
				threads << QThread::create ([t, &made]
						{
							for (int i = 0; i < 40; ++i)
							{
								// Each pass registers a directory and leaves it at the end of the
								// scope, while the other threads do the same. A thread uses three
								// names in turn.
								NetworkDiskCache cache { QString { "thread%1-%2" }.arg (t).arg (i % 3) };
								cache.setMaximumCacheSize (MiB);
								++made;
							}
						});
			for (const auto thread : threads)
				thread->start ();
			for (const auto thread : threads)
			{
				QVERIFY (thread->wait (60000));
				delete thread;
			}
			// Six threads with 40 caches each.
			QCOMPARE (made.load (), 240);
			// All these caches are gone, so none of their directories may remain registered.
			for (const auto& dir : NetworkDiskCacheGC::Instance ().GetLimits ().keys ())
				QVERIFY2 (!dir.contains ("thread"), qPrintable (dir));
		}

		void concurrentInsertsAddUp ()
		{
			TestCache cache { "inserts" };
			cache.setMaximumCacheSize (100 * MiB);
			cache.expire ();
			// The total must be known before the threads start, because inserts are not added to
			// an unknown size.
			QTRY_COMPARE (cache.cacheSize (), qint64 { 0 });

			std::atomic<qint64> total { 0 };
			QList<QThread*> threads;
			for (int t = 0; t < 4; ++t)
				threads << QThread::create ([t, &cache, &total]
						{
							for (int i = 0; i < 50; ++i)
							{
								// Thread and pass number make each URL different, so no entry
								// replaces another.
								const auto device = cache.prepare (MakeMeta (QUrl { QString { "http://example.com/%1/%2" }.arg (t).arg (i) }));
								device->write (QByteArray (1000, 'y'));
								// Read before insert(), which hands the device over to the cache;
								// it must not be used afterwards.
								total += device->size ();
								cache.insert (device);
							}
						});
			for (const auto thread : threads)
				thread->start ();
			for (const auto thread : threads)
			{
				QVERIFY (thread->wait (60000));
				delete thread;
			}
			QVERIFY (total >= 4 * 50 * 1000);
			// Must match to the byte: an addition lost between two threads would leave the cache's
			// total smaller.
			QCOMPARE (cache.cacheSize (), total.load ());
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::Util::DiskCacheTest)
#include "diskcachetest.moc"
