#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <interfaces/mirvast/ihistorystore.h>

namespace Velnor::Mirvast
{
	class IProxyObject;
}

namespace Velnor::Mirvast::Tessit
{
	/** An entry of the page: the address and its title. */
	using Entry_t = QPair<QUrl, QString>;
	using Entries_t = QList<Entry_t>;

	struct LoadResult
	{
		Entries_t TopPages_;
		Entries_t TopSites_;
	};

	/** The most visited pages and sites (8 at most each), scored by ln (days ago + 1)
	 * of each visit as seen from now.
	 */
	LoadResult ComputeStatistics (const History_t& history, const QDateTime& now);

	/** ComputeStatistics over the proxy's history; a null proxy or store gives
	 * empty lists. Safe to run in a worker thread.
	 */
	LoadResult CollectStatistics (IProxyObject *proxy, const QDateTime& now);
}
