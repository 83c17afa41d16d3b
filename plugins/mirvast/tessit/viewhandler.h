#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include "imagecache.h"
#include "pagewriter.h"
#include "statistics.h"

class QWebView;

namespace Velnor::Mirvast
{
	class IProxyObject;
}

namespace Velnor::Mirvast::Tessit
{
	class CustomSitesManager;
	class PendingStatistics;

	/** Writes the speed-dial page into a new tab's view, then fills in the
	 * thumbnails as the cache makes them. A child of the view.
	 *
	 * The cache and the browser widget are held weakly: a handler whose cache is
	 * gone writes nothing, and the address-line step ends with the widget.
	 */
	class ViewHandler : public QObject
	{
		Q_OBJECT

		QWebView * const View_;
		const QPointer<QObject> BrowserWidget_;
		const QPointer<ImageCache> Cache_;
		IProxyObject * const Proxy_;
		QFutureWatcher<LoadResult> *Watcher_ = nullptr;
		bool LoadStarted_ = false;
	public:
		ViewHandler (QWebView *view, QObject *browserWidget, ImageCache *cache,
				CustomSitesManager *sites, IProxyObject *proxy,
				PendingStatistics *pending = nullptr, Clock_f clock = {});
	private:
		void LoadStatistics (PendingStatistics *pending, const Clock_f& clock);
		void WriteTables (const QList<Section_t>& sections);
		void FocusAddressLine ();
	private slots:
		void handleLoadStarted ();
		void handleLoaded ();
		void handleSnapshot (const QUrl& url, const QImage& image);
	};
}
