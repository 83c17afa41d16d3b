/*
 * Feeds directory changes into ItemsFinder::update. The base class still schedules the first scan
 * by itself; a change that arrives earlier just triggers that scan sooner.
 */
#include "itemsdatabase.h"
#include <QFileInfo>
#include <QFileSystemWatcher>
#include "paths.h"

namespace Velnor::Util::XDG
{
	ItemsDatabase::ItemsDatabase (ICoreProxy_ptr proxy, const QList<Type>& types,
			QObject *parent, const QString& root)
	: ItemsFinder { proxy, types, parent, root }
	, Watcher_ { new QFileSystemWatcher { this } }
	{
		for (const auto& path : ToPaths (types, root))
			if (QFileInfo { path }.isDir ())
				Watcher_->addPath (path);

		connect (Watcher_,
				&QFileSystemWatcher::directoryChanged,
				this,
				&ItemsFinder::update);
	}
}
