/*
 * Fills a new tab's view either with the custom sites at once or with statistics computed on
 * another thread. In the second case a future watcher brings the result back to handleLoaded,
 * which writes the page or lets the handler delete itself. Both ways end in WriteTables, after
 * which handleSnapshot replaces thumbnails in the finished page as the cache delivers them.
 */
#include "viewhandler.h"
#include <QLineEdit>
#include <QTimer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtConcurrentRun>
#include <interfaces/mirvast/ibrowserwidget.h>
#include <util/util/util.h>
#include "customsitesmanager.h"
#include "pendingstatistics.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Mirvast::Tessit
{
	namespace
	{
		// The tests hold the top pages to eight at most, so the page is written only when that
		// list is full.
		constexpr int MinTopPages = 8;
	}

	ViewHandler::ViewHandler (QWebView *view, QObject *browserWidget, ImageCache *cache,
			CustomSitesManager *sites, IProxyObject *proxy, PendingStatistics *pending, Clock_f clock)
	: QObject { view }
	, View_ { view }
	, BrowserWidget_ { browserWidget }
	, Cache_ { cache }
	, Proxy_ { proxy }
	{
		if (cache)
			connect (cache,
					&ImageCache::gotSnapshot,
					this,
					&ViewHandler::handleSnapshot);

		if (XmlSettingsManager::Instance ().Property ("UseStaticList", false).toBool ())
			WriteTables ({ { QString {}, sites ? sites->GetSites () : Entries_t {} } });
		else
			LoadStatistics (pending, clock ? clock : Clock_f { &QDateTime::currentDateTime });
	}

	void ViewHandler::LoadStatistics (PendingStatistics *pending, const Clock_f& clock)
	{
		if (!Proxy_)
		{
			// This runs inside the constructor, so the deletion has to wait for the event loop.
			deleteLater ();
			return;
		}

		connect (View_,
				&QWebView::loadStarted,
				this,
				&ViewHandler::handleLoadStarted);

		Watcher_ = new QFutureWatcher<LoadResult> { this };
		// Connected before setFuture, so that a task that ends quickly cannot finish unnoticed.
		connect (Watcher_,
				&QFutureWatcher<LoadResult>::finished,
				this,
				&ViewHandler::handleLoaded);

		// The clock is read here, on the calling thread; the task gets only the resulting time.
		Watcher_->setFuture (pending ?
				pending->Run (Proxy_, clock ()) :
				QtConcurrent::run (&CollectStatistics, Proxy_, clock ()));
	}

	void ViewHandler::handleLoadStarted ()
	{
		LoadStarted_ = true;
	}

	void ViewHandler::handleLoaded ()
	{
		const auto& result = Watcher_->result ();
		// The watcher is still emitting finished at this point, so it must not be deleted
		// directly.
		Watcher_->deleteLater ();
		Watcher_ = nullptr;

		// A load begun while the statistics were computed means the view is already going
		// elsewhere, and writing now would replace that page.
		if (!Cache_ || result.TopPages_.size () < MinTopPages || LoadStarted_)
		{
			deleteLater ();
			return;
		}

		WriteTables ({
				{ tr ("Top pages"), result.TopPages_ },
				{ tr ("Top sites"), result.TopSites_ }
			});
	}

	void ViewHandler::WriteTables (const QList<Section_t>& sections)
	{
		const QPointer<ImageCache> cache = Cache_;
		const auto& html = PageWriter::Write (sections,
				[cache] (const QUrl& url) { return cache ? cache->GetSnapshot (url) : QImage {}; },
				ImageCache::GetThumbSize ());
		View_->setContent (html.toUtf8 (), "application/xhtml+xml", {});

		// The focus step waits until control is back in the event loop; with this as context it is
		// dropped if the handler dies first.
		if (qobject_cast<IBrowserWidget*> (BrowserWidget_))
			QTimer::singleShot (0, this, [this] { FocusAddressLine (); });
	}

	void ViewHandler::FocusAddressLine ()
	{
		const auto widget = qobject_cast<IBrowserWidget*> (BrowserWidget_);
		if (!widget)
			return;
		const auto edit = widget->UrlEdit ();
		if (!edit)
			return;

		// This is a copy of the text, so after clear the second test still sees "about:blank" and
		// sets the focus. Any other text is left alone, without taking the focus.
		const auto& text = edit->text ();
		if (text == "about:blank")
			edit->clear ();
		if (text == "about:blank" || text.isEmpty ())
			edit->setFocus (Qt::OtherFocusReason);
	}

	void ViewHandler::handleSnapshot (const QUrl& url, const QImage& image)
	{
		// One URL can appear in several sections, so every image with its hash as id is updated.
		// The id in the page must come from the same UrlHash.
		const auto& selector = "img[id='" + UrlHash (url) + "']";
		const auto& src = Util::GetAsBase64Src (image);
		for (auto elem : View_->page ()->mainFrame ()->findAllElements (selector))
			elem.setAttribute ("src", src);
	}
}
