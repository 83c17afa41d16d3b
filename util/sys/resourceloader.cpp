/*
 * Resolves resource files of one kind against an ordered list of prefixes, per-user ones before
 * the installed one. Adding a prefix scans its directory into EntryLocations_ and the entry model,
 * and the directory watcher later triggers a rescan that keeps both in step. Loading resolves the
 * name through GetPath and goes through caches that hold nothing of positive cost until
 * SetCacheParams gives them a limit. Name and attribute filters have to be set before the prefixes
 * are added, because the scan happens at that moment.
 */
#include "resourceloader.h"
#include <limits>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTimer>
#include <QtDebug>
#include <util/util/privatedirs.h>
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		// The order is the preference within one prefix only. GetPath finishes a prefix before it
		// moves on, so a user's .gif wins over an installed .svg.
		QStringList IconVariants (const QString& basename)
		{
			return
			{
				basename + ".svg",
				basename + ".png",
				basename + ".jpg",
				basename + ".gif"
			};
		}
	}

	ResourceLoader::ResourceLoader (const QString& relPath, QObject *parent)
	: QObject { parent }
	, RelPath_ { relPath }
	, EntryModel_ { new QStandardItemModel { this } }
	, AttrFilters_ { QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable }
	, SortedEntryModel_ { new QSortFilterProxyModel { this } }
	, DirWatcher_ { new QFileSystemWatcher { this } }
	, FlushTimer_ { new QTimer { this } }
	{
		// Prefixes end in "/", so RelPath_ must not start with one but must end with one:
		// "/themes" becomes "themes/".
		if (RelPath_.startsWith ('/'))
			RelPath_ = RelPath_.mid (1);
		if (!RelPath_.endsWith ('/'))
			RelPath_ += '/';

		// QCache drops an object whose cost exceeds the limit, so a limit of 0 keeps caching off.
		ContentsCache_.setMaxCost (0);
		PixmapCache_.setMaxCost (0);

		// With dynamic sorting, rows that ScanPath appends move to their sorted place without
		// another sort call.
		SortedEntryModel_->setDynamicSortFilter (true);
		SortedEntryModel_->setSourceModel (EntryModel_);
		SortedEntryModel_->sort (0, Qt::AscendingOrder);

		connect (DirWatcher_,
				&QFileSystemWatcher::directoryChanged,
				this,
				&ResourceLoader::handleDirectoryChanged);
		connect (FlushTimer_,
				&QTimer::timeout,
				this,
				&ResourceLoader::handleFlushCaches);
	}

	void ResourceLoader::AddLocalPrefix (QString prefix)
	{
		// An empty prefix stays empty, which avoids a double slash in the joined path.
		if (!prefix.isEmpty () && !prefix.endsWith ('/'))
			prefix += '/';

		const auto& fullPrefix = QDir::homePath () + "/.velnor/data/" + prefix;
		// Stored without RelPath_, which each lookup appends for itself.
		LocalPrefixList_ << fullPrefix;

		const auto& relPath = ".velnor/data/" + prefix + RelPath_;
		const auto home = QDir::home ();
		if (!home.exists (relPath))
			qDebug () << VELNOR_FUNC_INFO
					<< relPath
					<< "doesn't exist, trying to create it...";
		if (!Util::MakePrivateDirs (home.filePath (".velnor"), "data/" + prefix + RelPath_))
			qWarning () << VELNOR_FUNC_INFO
					<< "failed to create"
					<< relPath;

		ScanPath (fullPrefix + RelPath_);
		// The watcher cannot watch a path that does not exist, so this comes after the attempt to
		// create the directory.
		DirWatcher_->addPath (fullPrefix + RelPath_);
	}

	void ResourceLoader::AddGlobalPrefix ()
	{
		const QStringList candidates { QCoreApplication::applicationDirPath () + "/share/" };

		bool added = false;
		for (const auto& cand : candidates)
		{
			// Listed even if the directory is missing: GetPath and List look at the disk on each
			// call and simply find nothing there.
			GlobalPrefixList_ << cand;
			ScanPath (cand + RelPath_);
			if (QFile::exists (cand + RelPath_))
			{
				DirWatcher_->addPath (cand + RelPath_);
				added = true;
			}
		}

		// Nothing of this kind installed is normal (no colour theme comes with the program):
		// the user's own files are found all the same.
		if (!added)
			qDebug () << VELNOR_FUNC_INFO
					<< "nothing installed in"
					<< RelPath_
					<< "under"
					<< candidates;
	}

	void ResourceLoader::SetCacheParams (int size, int period)
	{
		if (const auto app = QCoreApplication::instance ();
				app && app->property ("no-resource-caching").toBool ())
			return;

		if (size <= 0)
		{
			FlushTimer_->stop ();
			ContentsCache_.clear ();
			PixmapCache_.clear ();
			return;
		}

		// A period of 0 or less leaves the timer as it is.
		if (period > 0)
			FlushTimer_->start (period);

		// Sizes of 2 GiB and more would overflow the byte count.
		const int limit = size > std::numeric_limits<int>::max () / 1024 ?
				std::numeric_limits<int>::max () :
				size * 1024;
		// The limit counts bytes of file data: size 64 gives 65536. Each cache gets the full
		// amount, so the two together may hold twice that. The largest size that is multiplied is
		// 2097151, which gives 2147482624.
		ContentsCache_.setMaxCost (limit);
		PixmapCache_.setMaxCost (limit);
	}

	void ResourceLoader::FlushCache ()
	{
		ContentsCache_.clear ();
		PixmapCache_.clear ();
	}

	QFileInfoList ResourceLoader::List (const QString& option,
			const QStringList& names, QDir::Filters filters) const
	{
		// Names already listed. A file in an earlier prefix hides one of the same name in a later
		// prefix, matching the precedence in GetPath.
		QSet<QString> taken;
		QFileInfoList result;
		for (const auto& prefix : LocalPrefixList_ + GlobalPrefixList_)
		{
			const QDir dir { prefix + RelPath_ + option };
			for (const auto& info : dir.entryInfoList (names, filters, QDir::Unsorted))
			{
				const auto& fname = info.fileName ();
				if (taken.contains (fname))
					continue;
				taken << fname;
				result << info;
			}
		}
		return result;
	}

	QString ResourceLoader::GetPath (const QStringList& pathVariants) const
	{
		for (const auto& prefix : LocalPrefixList_ + GlobalPrefixList_)
			for (const auto& variant : pathVariants)
			{
				// This absolute path is also the key of ContentsCache_.
				const auto& path = QFileInfo { prefix + RelPath_ + variant }.absoluteFilePath ();
				if (QFile::exists (path))
					return path;
			}
		return {};
	}

	QString ResourceLoader::GetIconPath (const QString& basename) const
	{
		return GetPath (IconVariants (basename));
	}

	std::shared_ptr<QIODevice> ResourceLoader::Load (const QStringList& pathVariants, bool open) const
	{
		// The path is resolved before the cache is asked, so a file that newly appears in an
		// earlier prefix takes over at once.
		const auto& path = GetPath (pathVariants);
		if (path.isNull ())
			return {};

		if (const auto cached = ContentsCache_.object (path))
		{
			auto buffer = std::make_shared<QBuffer> ();
			buffer->setData (*cached);
			if (open)
				buffer->open (QIODevice::ReadOnly);
			return buffer;
		}

		auto file = std::make_shared<QFile> (path);
		// Only files smaller than half the limit are cached, so one file cannot fill the cache.
		// With a limit of 65536, a file of 32767 bytes qualifies and one of 32768 does not; with a
		// limit of 0 none does.
		if (!file->isSequential () &&
				file->size () < ContentsCache_.maxCost () / 2 &&
				file->open (QIODevice::ReadOnly))
		{
			const auto& data = file->readAll ();
			// The cache owns the new array and deletes it on eviction.
			ContentsCache_.insert (path, new QByteArray { data }, data.size ());
			// Closed again so that the device is returned closed unless open is set, and then
			// starts at the beginning.
			file->close ();
		}

		if (open)
			file->open (QIODevice::ReadOnly);

		return file;
	}

	std::shared_ptr<QIODevice> ResourceLoader::Load (const QString& pathVariant, bool open) const
	{
		return Load (QStringList { pathVariant }, open);
	}

	std::shared_ptr<QIODevice> ResourceLoader::GetIconDevice (const QString& basename, bool open) const
	{
		return Load (IconVariants (basename), open);
	}

	QPixmap ResourceLoader::LoadPixmap (const QString& basename) const
	{
		// Keyed by base name, not by path, so a hit skips the file lookup; a changed icon shows up
		// only after the entry is gone.
		if (const auto cached = PixmapCache_.object (basename))
			return *cached;

		const auto& dev = GetIconDevice (basename, true);
		if (!dev)
			return {};

		const auto& data = dev->readAll ();

		QPixmap px;
		px.loadFromData (data);
		// The cost is the size of the encoded file, not of the decoded pixels. The cache gets its
		// own QPixmap object because it may delete it right away.
		PixmapCache_.insert (basename, new QPixmap { px }, data.size ());
		return px;
	}

	QAbstractItemModel* ResourceLoader::GetSubElemModel () const
	{
		return SortedEntryModel_;
	}

	void ResourceLoader::SetAttrFilters (QDir::Filters filters)
	{
		AttrFilters_ = filters;
	}

	void ResourceLoader::SetNameFilters (const QStringList& filters)
	{
		NameFilters_ = filters;
	}

	void ResourceLoader::ScanPath (const QString& path)
	{
		for (const auto& entry : QDir { path }.entryList (NameFilters_, AttrFilters_, QDir::Unsorted))
		{
			// A name may come from several directories but gets a single row: "dark" in both a
			// user prefix and the share directory has two locations and one row.
			EntryLocations_ [entry] << path;
			if (EntryModel_->findItems (entry, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty ())
				EntryModel_->appendRow (new QStandardItem { entry });
		}
	}

	void ResourceLoader::handleDirectoryChanged (const QString& path)
	{
		// Emitted before the update, so a directly connected slot still sees the old model.
		emit watchedDirectoriesChanged ();

		// Forgetting the directory and scanning it again leaves an empty list for just those names
		// that no scanned directory holds any more. This relies on ScanPath and the watcher having
		// been given the same path string.
		for (auto& dirs : EntryLocations_)
			dirs.removeAll (path);

		const QFileInfo fi { path };
		if (fi.exists () && fi.isDir () && fi.isReadable ())
			ScanPath (path);

		// Collected first, because removing from the hash inside the loop would invalidate the
		// iterator.
		QStringList toRemove;
		for (auto i = EntryLocations_.begin (); i != EntryLocations_.end (); ++i)
			if (i->isEmpty ())
				toRemove << i.key ();

		for (const auto& entry : toRemove)
		{
			EntryLocations_.remove (entry);

			// The row is asked for at the moment of removal, so earlier removals cannot make it
			// stale.
			for (auto item : EntryModel_->findItems (entry, Qt::MatchExactly | Qt::MatchCaseSensitive))
				EntryModel_->removeRow (item->row ());
		}
	}

	void ResourceLoader::handleFlushCaches ()
	{
		FlushCache ();
	}
}
