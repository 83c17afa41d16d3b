/*
 * Checks that the factory hands out managers with a disk cache of the asked size, that engines
 * with different sub-paths don't mix their files, and that creation works from many threads and
 * survives an unusable directory. Some tests call create () themselves, while one lets the image
 * loaders of two engines do it against a loopback server. Each test has sub-paths of its own,
 * because the collector that holds the size limits is a single instance shared by them all.
 */
#include <atomic>
#include <QtTest>
#include <QBuffer>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QThread>
#include <util/network/networkdiskcache.h>
#include <util/network/networkdiskcachegc.h>
#include <util/qml/standardnamfactory.h>
#include <util/sys/paths.h>
#include <tests/support/loopbackhttpserver.h>

namespace Velnor::Util
{
	namespace
	{
		// Remembers the threads it was asked from.
		class RecordingFactory : public StandardNAMFactory
		{
		public:
			// Guards Threads_, which loader threads append to while the test may read it.
			QMutex Mutex_;
			QList<QThread*> Threads_;

			using StandardNAMFactory::StandardNAMFactory;

			QNetworkAccessManager* create (QObject *parent) override
			{
				{
					// Held for the append only, so that managers can still be built in parallel.
					QMutexLocker locker { &Mutex_ };
					Threads_ << QThread::currentThread ();
				}
				return StandardNAMFactory::create (parent);
			}
		};

		// The path has no trailing slash, while a cache reports its directory with one; callers
		// add it to compare directories or look up limits.
		QString CacheDir (const QString& subpath)
		{
			return GetUserDir (UserDir::Cache, "network/" + subpath).absolutePath ();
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

		// Encodes a real image, because the QML Image has to decode it to become ready.
		QByteArray MakePng (const QColor& color)
		{
			QImage image { 4, 4, QImage::Format_ARGB32 };
			image.fill (color);
			QByteArray data;
			QBuffer buffer { &data };
			buffer.open (QIODevice::WriteOnly);
			image.save (&buffer, "PNG");
			return data;
		}

		const QByteArray ImageQml
		{
			"import QtQuick 2.5\n"
			"Image { source: imageUrl }\n"
		};
	}

	class NamFactoryTest : public QObject
	{
		Q_OBJECT

		TestSupport::LoopbackHttpServer Server_;
	private slots:
		void initTestCase ()
		{
			QVERIFY (Server_.Start ());
			// An explicit lifetime of 3600 seconds makes the answers cacheable and keeps them
			// fresh throughout the run.
			const TestSupport::LoopbackHttpServer::Headers_t headers
			{
				{ "Content-Type", "image/png" },
				{ "Cache-Control", "max-age=3600" },
			};
			Server_.SetResponse ("/a.png", { 200, MakePng (Qt::red), headers });
			Server_.SetResponse ("/b.png", { 200, MakePng (Qt::blue), headers });
		}

		void installsOnEngine ()
		{
			QQmlEngine engine;
			// With a null engine the factory is built but installed nowhere, so the engine still
			// has none.
			StandardNAMFactory none { "qmltest-none", [] { return 1024; }, nullptr };
			QVERIFY (!engine.networkAccessManagerFactory ());
			StandardNAMFactory factory { "qmltest-install", [] { return 1024; }, &engine };
			QCOMPARE (engine.networkAccessManagerFactory (), &factory);
		}

		void cacheOfEachManager ()
		{
			std::atomic<int> size { 5 * 1024 * 1024 };
			StandardNAMFactory factory { "qmltest-size", [&size] { return size.load (); }, nullptr };
			QObject parent;
			const auto first = factory.create (&parent);
			QCOMPARE (first->parent (), &parent);
			const auto cache = qobject_cast<NetworkDiskCache*> (first->cache ());
			QVERIFY (cache);
			QCOMPARE (cache->parent (), first);
			QCOMPARE (cache->maximumCacheSize (), 5 * 1024 * 1024);
			QCOMPARE (cache->cacheDirectory (), CacheDir ("qmltest-size") + '/');

			// The size is asked anew for every manager.
			size = 1024 * 1024;
			const auto second = factory.create (&parent);
			QCOMPARE (qobject_cast<QNetworkDiskCache*> (second->cache ())->maximumCacheSize (), 1024 * 1024);
			// Both managers share one directory, for which the collector reports a single limit:
			// after 5 MiB and then 1 MiB it is 1 MiB.
			QCOMPARE (NetworkDiskCacheGC::Instance ().GetLimits ().value (cache->cacheDirectory ()), 1024 * 1024);
		}

		// An engine's pixmap reader makes its manager in its own thread.
		void enginesWriteToTheirOwnCaches ()
		{
			QQmlEngine engineA;
			RecordingFactory factoryA { "qmltest-a", [] { return 10 * 1024 * 1024; }, &engineA };
			QQmlEngine engineB;
			RecordingFactory factoryB { "qmltest-b", [] { return 10 * 1024 * 1024; }, &engineB };

			std::vector<std::unique_ptr<QObject>> roots;
			for (const auto& [engine, path] : { std::pair { &engineA, "/a.png" }, std::pair { &engineB, "/b.png" } })
			{
				// Set before create (), so that the binding finds imageUrl when it is first
				// evaluated. Each engine gets a different URL, which lets the caches be told
				// apart.
				engine->rootContext ()->setContextProperty ("imageUrl", Server_.GetUrl (path));
				QQmlComponent component { engine };
				component.setData (ImageQml, {});
				roots.emplace_back (component.create ());
				QVERIFY2 (roots.back (), qPrintable (component.errorString ()));
			}
			// Loading is asynchronous, so the status is polled until it is 1, which is
			// Image.Ready.
			for (const auto& root : roots)
				QTRY_COMPARE (root->property ("status").toInt (), 1);

			for (auto factory : { &factoryA, &factoryB })
			{
				QMutexLocker locker { &factory->Mutex_ };
				QVERIFY (!factory->Threads_.isEmpty ());
				// One manager made outside the GUI thread is enough; the engine may also ask for
				// some in the GUI thread.
				QVERIFY (std::any_of (factory->Threads_.begin (), factory->Threads_.end (),
						[] (QThread *thread) { return thread != qApp->thread (); }));
			}

			const auto& dirA = CacheDir ("qmltest-a");
			const auto& dirB = CacheDir ("qmltest-b");
			// The cache file may be finished after the image is shown, so the counts are polled
			// too.
			QTRY_VERIFY (CountFiles (dirA) > 0);
			QTRY_VERIFY (CountFiles (dirB) > 0);

			roots.clear ();
			QNetworkDiskCache readA;
			readA.setCacheDirectory (dirA);
			QNetworkDiskCache readB;
			readB.setCacheDirectory (dirB);
			// Each directory must hold its own image and lack the other's. If the engines shared a
			// cache, both URLs would be found in both.
			QTRY_VERIFY (readA.metaData (Server_.GetUrl ("/a.png")).isValid ());
			QVERIFY (!readA.metaData (Server_.GetUrl ("/b.png")).isValid ());
			QTRY_VERIFY (readB.metaData (Server_.GetUrl ("/b.png")).isValid ());
			QVERIFY (!readB.metaData (Server_.GetUrl ("/a.png")).isValid ());
		}

		// Loader threads create and drop caches while the GUI thread does too.
		void createFromManyThreads ()
		{
			StandardNAMFactory factory { "qmltest-threads", [] { return 2 * 1024 * 1024; }, nullptr };
			const auto& dir = CacheDir ("qmltest-threads") + '/';

			// A test macro returns only from the function it stands in, so the workers report
			// through this flag, read once all have ended.
			std::atomic<bool> failed { false };
			std::vector<std::unique_ptr<QThread>> threads;
			// Eight threads make and drop 25 managers each, 200 in all, while this thread makes 25
			// more, so caches of one directory come and go concurrently.
			for (int i = 0; i < 8; ++i)
				threads.emplace_back (QThread::create ([&factory, &failed]
						{
							for (int j = 0; j < 25; ++j)
							{
								std::unique_ptr<QNetworkAccessManager> nam { factory.create (nullptr) };
								if (!qobject_cast<NetworkDiskCache*> (nam->cache ()))
									failed = true;
							}
						}));
			for (const auto& thread : threads)
				thread->start ();

			// These stay alive, so the directory still has users when the workers are done and its
			// limit can be checked.
			std::vector<std::unique_ptr<QNetworkAccessManager>> kept;
			for (int j = 0; j < 25; ++j)
				kept.emplace_back (factory.create (nullptr));

			for (const auto& thread : threads)
				QVERIFY (thread->wait (60000));
			QVERIFY (!failed);

			// The collector must live in the GUI thread, whichever thread used it first.
			QCOMPARE (NetworkDiskCacheGC::Instance ().thread (), qApp->thread ());
			QCOMPARE (NetworkDiskCacheGC::Instance ().GetLimits ().value (dir), 2 * 1024 * 1024);
			// This drops the last caches of the directory, and its limit must go with them.
			kept.clear ();
			QVERIFY (!NetworkDiskCacheGC::Instance ().GetLimits ().contains (dir));
		}

		void noCacheWhenDirectoryFails ()
		{
			// A file where the cache directory should be.
			QFile blocker { CacheDir ({}) + "/qmltest-blocked" };
			QVERIFY (blocker.open (QIODevice::WriteOnly));
			blocker.close ();

			StandardNAMFactory factory { "qmltest-blocked", [] { return 1024; }, nullptr };
			// Has to be announced before create () logs it. The pattern stops after the sub-path,
			// as the exception's text may vary.
			QTest::ignoreMessage (QtWarningMsg,
					QRegularExpression { R"(^virtual QNetworkAccessManager\* Velnor::Util::StandardNAMFactory::create\(QObject\*\) no disk cache for "qmltest-blocked" )" });
			std::unique_ptr<QNetworkAccessManager> nam { factory.create (nullptr) };
			QVERIFY (nam);
			QVERIFY (!nam->cache ());
		}
	};
}

QTEST_MAIN (Velnor::Util::NamFactoryTest)
#include "namfactorytest.moc"
