/*
 * Serves page thumbnails from PNG files and makes the ones it lacks. GetSnapshot() returns a
 * stored image or queues an invisible page; when its load finishes, a delayed Snapshot() renders
 * it, saves the scaled picture, announces it with gotSnapshot() and starts a waiting page.
 * LoadQueue_ holds loading and waiting pages alike, with Started_ telling them apart, and the two
 * hashes link pages and addresses until the snapshot is taken.
 */
#include "imagecache.h"
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <util/sys/paths.h>
#include "xmlsettingsmanager.h"

namespace Velnor::Mirvast::Tessit
{
	QString UrlHash (const QUrl& url)
	{
		// The fixed seed keeps the hash from varying with QHash's per-process seed, so files from
		// an earlier run are found again.
		return QString::number (static_cast<quint32> (qHash (url, 0)));
	}

	ImageCache::ImageCache (const ICoreProxy_ptr& proxy, Clock_f clock)
	: SnapshotDir_ { Util::GetUserDir (Util::UserDir::Cache, "mirvast/tessit/snapshots") }
	, Proxy_ { proxy }
	, Clock_ { clock ? std::move (clock) : Clock_f { &QDateTime::currentDateTime } }
	{
	}

	ImageCache::~ImageCache ()
	{
		// Pending pages have no parent, so nothing else would delete them.
		qDeleteAll (Page2Url_.keys ());
	}

	QSize ImageCache::GetThumbSize ()
	{
		return { 160, 90 };
	}

	QSize ImageCache::GetRenderSize ()
	{
		return { 1280, 720 };
	}

	QString ImageCache::GetSnapshotPath (const QUrl& url) const
	{
		return SnapshotDir_.filePath (UrlHash (url) + ".png");
	}

	QImage ImageCache::GetSnapshot (const QUrl& url)
	{
		const auto& path = GetSnapshotPath (url);
		if (QFile::exists (path))
		{
			const auto validity = XmlSettingsManager::Instance ().Property ("ValidFor", 1).toInt ();
			// daysTo() counts midnights, not spans of 24 hours: with ValidFor at 1, a file from
			// late yesterday has age 1 and is kept, one from the day before has age 2 and is
			// removed.
			const auto age = QFileInfo { path }.lastModified ().daysTo (Clock_ ());
			if (age <= validity)
			{
				const QImage image { path };
				if (!image.isNull ())
					return image;
			}
			QFile::remove (path);
		}

		// One page per address: asking again while it is pending adds no second load.
		if (!Url2Page_.contains (url))
			MakePage (url);
		return {};
	}

	void ImageCache::MakePage (const QUrl& url)
	{
		const auto page = new QWebPage;
		const auto frame = page->mainFrame ();
		frame->setScrollBarPolicy (Qt::Horizontal, Qt::ScrollBarAlwaysOff);
		frame->setScrollBarPolicy (Qt::Vertical, Qt::ScrollBarAlwaysOff);
		page->setViewportSize (GetRenderSize ());
		if (Proxy_)
			page->setNetworkAccessManager (Proxy_->GetNetworkAccessManager ());

		const auto settings = page->settings ();
		settings->setAttribute (QWebSettings::DnsPrefetchEnabled, false);
		settings->setAttribute (QWebSettings::JavaEnabled, false);
		settings->setAttribute (QWebSettings::PluginsEnabled, false);
		settings->setAttribute (QWebSettings::DeveloperExtrasEnabled, false);
		settings->setAttribute (QWebSettings::XSSAuditingEnabled, false);
		settings->setAttribute (QWebSettings::JavascriptEnabled,
				XmlSettingsManager::Instance ().Property ("EnableJS", false).toBool ());

		Page2Url_ [page] = url;
		Url2Page_ [url] = page;
		connect (page,
				&QWebPage::loadFinished,
				this,
				&ImageCache::handleLoadFinished);
		LoadQueue_ << page;

		// Counted with the new page in: the first two start at once, a third makes the size 3 and
		// waits for StartNext().
		if (LoadQueue_.size () <= ParallelLoads)
			Start (page);
	}

	void ImageCache::Start (QWebPage *page)
	{
		Started_ << page;
		page->mainFrame ()->load (Page2Url_.value (page));
	}

	void ImageCache::handleLoadFinished ()
	{
		// The step's timer is the cache's child, so the step and its code go with the
		// cache. (A single shot with the cache as context would outlive the cache until
		// it fires and destroy its functor then, maybe after this library is unloaded.)
		QPointer<QWebPage> page { qobject_cast<QWebPage*> (sender ()) };
		const auto timer = new QTimer { this };
		timer->setSingleShot (true);
		connect (timer,
				&QTimer::timeout,
				this,
				[this, page, timer]
				{
					timer->deleteLater ();
					if (page)
						Snapshot (page);
				});
		timer->start (RenderDelayMs);
	}

	void ImageCache::Snapshot (QWebPage *page)
	{
		LoadQueue_.removeAll (page);
		Started_.remove (page);
		const auto url = Page2Url_.take (page);
		// The address is gone if this page was handled before, as after a second loadFinished();
		// the queue still has to move on.
		if (url.isEmpty ())
		{
			StartNext ();
			return;
		}
		Url2Page_.remove (url);

		QImage image { page->viewportSize (), QImage::Format_ARGB32 };
		image.fill (Qt::transparent);
		{
			QPainter painter { &image };
			page->mainFrame ()->render (&painter);
		}
		page->deleteLater ();

		const auto& thumb = image.scaled (GetThumbSize (), Qt::KeepAspectRatio, Qt::SmoothTransformation);
		thumb.save (GetSnapshotPath (url), "PNG");

		// The file is written and the address released before this, so a slot may call
		// GetSnapshot() for the same address.
		emit gotSnapshot (url, thumb);

		StartNext ();
	}

	void ImageCache::StartNext ()
	{
		for (const auto page : LoadQueue_)
			if (!Started_.contains (page))
			{
				Start (page);
				return;
			}
	}
}
