#include "pendingstatistics.h"
#include <QtConcurrentRun>

namespace Velnor::Mirvast::Tessit
{
	QFuture<LoadResult> PendingStatistics::Run (IProxyObject *proxy, const QDateTime& now)
	{
		return QtConcurrent::run (&Pool_, &CollectStatistics, proxy, now);
	}

	void PendingStatistics::WaitForAll ()
	{
		// A future reports finished before its task returns and is deleted; the pool
		// is done only after both.
		Pool_.waitForDone ();
	}

	int PendingStatistics::GetActiveCount () const
	{
		return Pool_.activeThreadCount ();
	}
}
