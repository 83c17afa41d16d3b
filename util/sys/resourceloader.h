#pragma once

#include <memory>
#include <QObject>
#include <QStringList>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QCache>
#include <QPixmap>
#include "sysconfig.h"

class QAbstractItemModel;
class QStandardItemModel;
class QSortFilterProxyModel;
class QFileSystemWatcher;
class QIODevice;
class QTimer;

namespace Velnor::Util
{
	/** Finds, lists, loads and caches resource files of one kind, looked up first in
	 * per-user prefixes below ~/.velnor/data/ and then in the installed "share" directory.
	 *
	 * The sub-elements found in all scanned directories are kept in a sorted model that
	 * follows changes of the watched directories.
	 */
	class UTIL_SYS_API ResourceLoader : public QObject
	{
		Q_OBJECT

		QStringList LocalPrefixList_;
		QStringList GlobalPrefixList_;
		QString RelPath_;

		QHash<QString, QStringList> EntryLocations_;

		QStandardItemModel *EntryModel_;

		QStringList NameFilters_;
		QDir::Filters AttrFilters_;

		QSortFilterProxyModel *SortedEntryModel_;

		QFileSystemWatcher *DirWatcher_;

		QTimer *FlushTimer_;
		mutable QCache<QString, QByteArray> ContentsCache_;
		mutable QCache<QString, QPixmap> PixmapCache_;
	public:
		/** @param relPath the path of this kind of resource below every prefix, for
		 * example "themes/".
		 */
		explicit ResourceLoader (const QString& relPath, QObject *parent = nullptr);

		/** Adds ~/.velnor/data/prefix as a per-user prefix, creating, scanning and
		 * watching its directory.
		 */
		void AddLocalPrefix (QString prefix = QString ());

		/** Adds the installed "share" directory as a prefix, scanning and watching it.
		 */
		void AddGlobalPrefix ();

		/** Sets both cache limits to size KiB and (if period > 0) the flush period in ms.
		 *
		 * A size of 0 or less stops the flush timer and empties the caches. Nothing
		 * changes if the application object has the property "no-resource-caching" set.
		 */
		void SetCacheParams (int size, int period);

		/** Empties both caches.
		 */
		void FlushCache ();

		QFileInfoList List (const QString& option,
				const QStringList& names = QStringList (),
				QDir::Filters filters = QDir::NoFilter) const;

		/** The absolute path of the first existing variant, per-user prefixes first, or a
		 * null string.
		 */
		QString GetPath (const QStringList& pathVariants) const;

		/** GetPath() over basename.svg, .png, .jpg and .gif.
		 */
		QString GetIconPath (const QString& basename) const;

		/** The device of the first existing variant (a buffer if its contents are
		 * cached), opened read-only if open is set; empty if nothing is found.
		 */
		std::shared_ptr<QIODevice> Load (const QStringList& pathVariants, bool open = false) const;
		std::shared_ptr<QIODevice> Load (const QString& pathVariant, bool open = false) const;

		std::shared_ptr<QIODevice> GetIconDevice (const QString& basename, bool open = false) const;

		/** The icon of the base name, from the pixmap cache if it is there; null if no
		 * icon file is found.
		 */
		QPixmap LoadPixmap (const QString& basename) const;

		/** The sorted model of the sub-elements; owned by the loader.
		 */
		QAbstractItemModel* GetSubElemModel () const;

		/** Take effect at the next scan: call them before adding prefixes.
		 */
		void SetAttrFilters (QDir::Filters);
		void SetNameFilters (const QStringList&);

		/** Records the entries of the directory in the sub-element model.
		 */
		void ScanPath (const QString& dir);
	private slots:
		void handleDirectoryChanged (const QString& dir);
		void handleFlushCaches ();
	signals:
		void watchedDirectoriesChanged ();
	};
}
