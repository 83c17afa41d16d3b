#pragma once

#include <functional>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <interfaces/core/icoreproxy.h>

class QWebPage;

namespace Velnor::Mirvast::Tessit
{
	using Clock_f = std::function<QDateTime ()>;

	/** The speed dial's thumbnails: PNG files in the cache directory, named by
	 * the address's hash, made by rendering the page in an invisible web page
	 * (two loading at a time) and reused for "ValidFor" days.
	 *
	 * Deleting the cache deletes the pages still pending and cancels their
	 * snapshot steps.
	 */
	class ImageCache : public QObject
	{
		Q_OBJECT

		const QDir SnapshotDir_;
		const ICoreProxy_ptr Proxy_;
		const Clock_f Clock_;

		QHash<QWebPage*, QUrl> Page2Url_;
		QHash<QUrl, QWebPage*> Url2Page_;
		QList<QWebPage*> LoadQueue_;
		QSet<QWebPage*> Started_;
	public:
		static constexpr int ParallelLoads = 2;
		static constexpr int RenderDelayMs = 1000;

		/** Throws if the snapshot directory cannot be made. */
		explicit ImageCache (const ICoreProxy_ptr& proxy, Clock_f clock = {});
		~ImageCache () override;

		static QSize GetThumbSize ();
		static QSize GetRenderSize ();
		/** The file of the address's snapshot. */
		QString GetSnapshotPath (const QUrl& url) const;

		/** The stored thumbnail, or a null image while one is being made. */
		QImage GetSnapshot (const QUrl& url);
	private:
		void MakePage (const QUrl& url);
		void Snapshot (QWebPage *page);
		void StartNext ();
		void Start (QWebPage *page);
	private slots:
		void handleLoadFinished ();
	signals:
		void gotSnapshot (const QUrl& url, const QImage& image);
	};

	/** The hash that names an address's snapshot and its img elements. */
	QString UrlHash (const QUrl& url);
}
