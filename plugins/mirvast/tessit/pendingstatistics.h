#pragma once

#include <QFuture>
#include <QThreadPool>
#include "statistics.h"

namespace Velnor::Mirvast::Tessit
{
	/** The plug-in's own pool for the statistics computations, so that it can wait
	 * for them before its library is unloaded: a task's code, its end and its
	 * deletion included, lies in this library.
	 */
	class PendingStatistics
	{
		QThreadPool Pool_;
	public:
		/** Collects the statistics of the proxy's history in the pool. */
		QFuture<LoadResult> Run (IProxyObject *proxy, const QDateTime& now);
		/** Waits until every task has ended and has been deleted. */
		void WaitForAll ();
		/** The pool's threads still running a task. */
		int GetActiveCount () const;
	};
}
