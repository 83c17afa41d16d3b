/*
 * Runs the snapshot cache against a loopback server and checks its loading, storing and clean-up.
 * A first GetSnapshot gives a null image and starts or queues a load; gotSnapshot later delivers
 * the picture, which is also written to a file. The network manager records the pages behind the
 * requests, so tests can count them, send them signals and see them destroyed. init makes a new
 * cache for each test, and cleanup removes its directory.
 */
#include <QtTest>
#include <QAbstractEventDispatcher>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QWebFrame>
#include <QWebPage>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/loopbackhttpserver.h>
#include "imagecache.h"
#include "xmlsettingsmanager.h"

using namespace Velnor;
using namespace Velnor::Mirvast::Tessit;
using TestSupport::LoopbackHttpServer;

namespace
{
	/** Keeps the invisible pages that ask for something. */
	class PageRecordingNam : public QNetworkAccessManager
	{
	public:
		// Guarded pointers turn null once the cache deletes a page, which is how the tests notice
		// the deletion. A page is added once per request, so one that loads further resources
		// would appear more than once.
		QList<QPointer<QWebPage>> Pages_;
	protected:
		QNetworkReply* createRequest (Operation op, const QNetworkRequest& req, QIODevice *data) override
		{
			// Requests that no web frame started fail the cast and are passed on without being
			// recorded.
			if (const auto frame = qobject_cast<QWebFrame*> (req.originatingObject ()))
				Pages_ << frame->page ();
			return QNetworkAccessManager::createRequest (op, req, data);
		}
	};

	// The red part of the background tells the pages apart: page 8 has 8 * 25 = 200. The value
	// stays within 255 up to page 10.
	QByteArray Page (int i)
	{
		return QString { "<html><body style='background: rgb(%1, 0, 0)'><h1>Page %2</h1></body></html>" }
				.arg (i * 25).arg (i).toUtf8 ();
	}

	// One fixed moment serves as the cache's clock and as the base of the file times, so a test
	// that runs across midnight still sees the same ages.
	const QDateTime Now = QDateTime::currentDateTime ();

	/** Qt's own timers of QTimer::singleShot with a context: they outlive their context
	 * until they fire and hold the functor (the caller's code) until then.
	 */
	QSet<QObject*> SingleShotTimers ()
	{
		QSet<QObject*> result;
		// Qt makes these timers children of the event dispatcher. Their class is private to Qt, so
		// it can be recognised only by its name.
		for (const auto child : QAbstractEventDispatcher::instance ()->children ())
			if (!qstrcmp (child->metaObject ()->className (), "QSingleShotTimer"))
				result << child;
		return result;
	}
}

/** The snapshot cache against pages of a loopback server. */
class ImageCacheTest : public QObject
{
	Q_OBJECT

	LoopbackHttpServer Server_;
	PageRecordingNam Nam_;
	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	std::unique_ptr<ImageCache> Cache_;

	// Counts the requests for this path since init last cleared the server's list.
	int Requests (const QString& path) const
	{
		int count = 0;
		for (const auto& req : Server_.GetRequests ())
			count += req.Target_ == path.toUtf8 ();
		return count;
	}
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		QCoreApplication::setApplicationName ("velnor");
		QVERIFY (Server_.Start ());
		for (int i = 0; i < 20; ++i)
			Server_.SetResponse ("/p" + QByteArray::number (i), LoopbackHttpServer::HtmlPage (200, Page (i)));
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		Proxy_->SetNetworkAccessManager (&Nam_);
	}

	void init ()
	{
		// The settings manager is shared by the whole process and storedFileAge changes this
		// value, so it is set again before each test.
		XmlSettingsManager::Instance ().setProperty ("ValidFor", 1);
		Cache_ = std::make_unique<ImageCache> (Proxy_, [] { return Now; });
		Server_.ClearRequests ();
	}

	void cleanup ()
	{
		Cache_.reset ();
		// The temporary cache is made just to ask where its files lie: the path for an empty
		// address leads to the directory, which is then removed so that no snapshot reaches the
		// next test.
		QDir { QFileInfo { ImageCache { Proxy_ }.GetSnapshotPath ({}) }.absolutePath () }.removeRecursively ();
	}

	void tenPagesTwoAtATime ()
	{
		QSignalSpy spy { Cache_.get (), &ImageCache::gotSnapshot };
		int maxInFlight = 0;
		// Ends the connection when the test returns, as the lambda refers to local variables. It
		// is declared after them and so destroyed before them.
		QObject context;
		connect (&Server_,
				&LoopbackHttpServer::requestReceived,
				&context,
				[&] { maxInFlight = std::max<int> (maxInFlight, Server_.GetRequests ().size () - spy.size ()); });

		QList<QUrl> urls;
		for (int i = 0; i < 10; ++i)
		{
			urls << Server_.GetUrl ("/p" + QString::number (i));
			QVERIFY (Cache_->GetSnapshot (urls.last ()).isNull ());
		}

		QTRY_COMPARE_WITH_TIMEOUT (spy.size (), 10, 240000);
		// Equality checks both sides: the limit is never exceeded, and the loads do run side by
		// side and not one after another.
		QCOMPARE (maxInFlight, ImageCache::ParallelLoads);

		QSet<QUrl> seen;
		for (const auto& args : spy)
		{
			const auto& url = args.at (0).toUrl ();
			seen << url;
			QCOMPARE (args.at (1).value<QImage> ().size (), (QSize { 160, 90 }));
			const auto& path = Cache_->GetSnapshotPath (url);
			// The seed is fixed at 0 so that an address gets the same file name in each run. With
			// a different hash, files stored earlier would no longer be found.
			QCOMPARE (QFileInfo { path }.fileName (), QString::number (qHash (url, 0)) + ".png");
			QCOMPARE (QImage { path }.size (), (QSize { 160, 90 }));
		}
		QCOMPARE (seen.size (), 10);
		for (int i = 0; i < 10; ++i)
			QCOMPARE (Requests ("/p" + QString::number (i)), 1);

		// The stored one now, with the page's colour.
		const auto& stored = Cache_->GetSnapshot (urls.at (8));
		QCOMPARE (stored.size (), (QSize { 160, 90 }));
		// Page 8 has a red value of 200, and this point lies low in the picture, away from the
		// heading.
		QCOMPARE (QColor { stored.pixel (80, 80) }.red (), 200);
	}

	void sameUrlTwiceWhilePending ()
	{
		QSignalSpy spy { Cache_.get (), &ImageCache::gotSnapshot };
		const auto& url = Server_.GetUrl ("/p3");
		Nam_.Pages_.clear ();
		QVERIFY (Cache_->GetSnapshot (url).isNull ());
		QVERIFY (Cache_->GetSnapshot (url).isNull ());
		QTRY_COMPARE_WITH_TIMEOUT (spy.size (), 1, 60000);
		QVERIFY (!Cache_->GetSnapshot (url).isNull ());
		QCOMPARE (Requests ("/p3"), 1);
		// One page and one request for two calls: the second call joined the load already pending.
		QCOMPARE (Nam_.Pages_.size (), 1);
	}

	void storedFileAge_data ()
	{
		QTest::addColumn<int> ("validFor");
		QTest::addColumn<int> ("age");
		// The age counts in whole days and a file is reused while the age is not above ValidFor: 1
		// day old with a limit of 1 still is, 2 days old is not.
		QTest::addColumn<bool> ("reused");

		QTest::newRow ("0 days, today") << 0 << 0 << true;
		QTest::newRow ("0 days, yesterday") << 0 << 1 << false;
		QTest::newRow ("1 day, yesterday") << 1 << 1 << true;
		QTest::newRow ("1 day, 2 days ago") << 1 << 2 << false;
	}

	void storedFileAge ()
	{
		QFETCH (int, validFor);
		QFETCH (int, age);
		QFETCH (bool, reused);

		XmlSettingsManager::Instance ().setProperty ("ValidFor", validFor);
		const auto& url = Server_.GetUrl ("/p5");
		const auto& path = Cache_->GetSnapshotPath (url);
		QImage stored { 160, 90, QImage::Format_ARGB32 };
		// No test page is green, so a green pixel later proves that the image came from this file
		// and not from a new load.
		stored.fill (Qt::green);
		QVERIFY (stored.save (path, "PNG"));
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::ReadWrite));
			// The time can be set only on an open file, and only after the save, which would
			// otherwise put the current time back. The enclosing block closes the file before the
			// cache reads it.
			QVERIFY (file.setFileTime (Now.addDays (-age), QFileDevice::FileModificationTime));
		}

		const auto& image = Cache_->GetSnapshot (url);
		QCOMPARE (!image.isNull (), reused);
		if (reused)
		{
			QCOMPARE (image.pixel (10, 10), QColor { Qt::green }.rgb ());
			return;
		}
		// The outdated file is removed during the call itself, so a file found at this path later
		// must be a new snapshot.
		QVERIFY (!QFile::exists (path));
		QTRY_VERIFY_WITH_TIMEOUT (QFile::exists (path), 60000);
		QCOMPARE (Requests ("/p5"), 1);
	}

	void unreadableFileRedone ()
	{
		const auto& url = Server_.GetUrl ("/p6");
		const auto& path = Cache_->GetSnapshotPath (url);
		{
			QFile file { path };
			QVERIFY (file.open (QIODevice::WriteOnly));
			file.write ("not an image");
		}
		QVERIFY (Cache_->GetSnapshot (url).isNull ());
		// The text cannot be decoded as an image, so this turns true only after a real snapshot
		// has replaced it.
		QTRY_VERIFY_WITH_TIMEOUT (!QImage { path }.isNull (), 60000);
		QCOMPARE (QImage { path }.size (), (QSize { 160, 90 }));
	}

	void pageReportingLoadFinishedTwice ()
	{
		QSignalSpy spy { Cache_.get (), &ImageCache::gotSnapshot };
		const auto& first = Server_.GetUrl ("/p7");
		Nam_.Pages_.clear ();
		QVERIFY (Cache_->GetSnapshot (first).isNull ());
		QTRY_VERIFY_WITH_TIMEOUT (!Nam_.Pages_.isEmpty (), 60000);
		const QPointer<QWebPage> page = Nam_.Pages_.first ();
		bool again = false;
		QObject context;
		connect (page,
				&QWebPage::loadFinished,
				&context,
				[&again, page]
				{
					// The signal sent below runs this lambda again before it returns; without the
					// flag it would go on without end.
					if (!again)
					{
						again = true;
						emit page->loadFinished (true);
					}
				});
		QTRY_COMPARE_WITH_TIMEOUT (spy.size (), 1, 60000);
		QTRY_VERIFY_WITH_TIMEOUT (page.isNull (), 60000);

		// A snapshot asked after it comes after the second step's time.
		const auto& second = Server_.GetUrl ("/p8");
		QVERIFY (Cache_->GetSnapshot (second).isNull ());
		QTRY_COMPARE_WITH_TIMEOUT (spy.size (), 2, 60000);
		QCOMPARE (spy.at (0).at (0).toUrl (), first);
		// A second snapshot of the first page would stand at this index in place of the one for
		// the second address.
		QCOMPARE (spy.at (1).at (0).toUrl (), second);
		QVERIFY (again);
	}

	void deletedWhileRenderPending ()
	{
		const auto& url = Server_.GetUrl ("/p9");
		const auto& path = Cache_->GetSnapshotPath (url);
		Nam_.Pages_.clear ();
		// Timers left by earlier tests are noted first, so that only those started from here on
		// count against the cache.
		const auto& timersBefore = SingleShotTimers ();
		QVERIFY (Cache_->GetSnapshot (url).isNull ());
		QTRY_VERIFY_WITH_TIMEOUT (!Nam_.Pages_.isEmpty (), 60000);
		const QPointer<QWebPage> page = Nam_.Pages_.first ();
		QSignalSpy loaded { page.data (), &QWebPage::loadFinished };
		// The page has loaded, but its picture is taken only after the render delay, so the cache
		// is deleted between the two steps.
		QTRY_COMPARE_WITH_TIMEOUT (loaded.size (), 1, 60000);

		// A page still waiting to load goes with the cache too.
		const auto& waiting = Server_.GetUrl ("/p10");
		QVERIFY (Cache_->GetSnapshot (waiting).isNull ());

		Cache_.reset ();
		// Noted before events are processed again: the page must be destroyed together with the
		// cache, and a deletion merely put off until later does not count.
		const bool pageGone = page.isNull ();
		// Nothing of the cache's is left to run, or to be destroyed, after its library is unloaded.
		QVERIFY (SingleShotTimers ().subtract (timersBefore).isEmpty ());
		// Past the render delay: nothing is rendered or written.
		QTest::qWait (2 * ImageCache::RenderDelayMs);
		QVERIFY (!QFile::exists (path));
		QVERIFY (pageGone);
	}
};

QTEST_MAIN (ImageCacheTest)
#include "imagecachetest.moc"
