#pragma once

#include "itemsfinder.h"

class QFileSystemWatcher;

namespace Velnor::Util::XDG
{
	/** A finder that rescans whenever one of its directories changes.
	 *
	 * Only the top-level directories that exist at construction are watched.
	 */
	class UTIL_XDG_API ItemsDatabase : public ItemsFinder
	{
		Q_OBJECT

		QFileSystemWatcher * const Watcher_;
	public:
		ItemsDatabase (ICoreProxy_ptr proxy, const QList<Type>& types,
				QObject *parent = nullptr, const QString& root = {});
	};
}
