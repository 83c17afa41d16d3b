#pragma once

#include <QFuture>
#include <QList>
#include <algorithm>
#include "statistics.h"

namespace Velnor::Mirvast::Tessit
{
	/** The statistics computations still running in the global pool: the plug-in
	 * waits for them before its library is unloaded.
	 */
	class PendingStatistics
	{
		QList<QFuture<LoadResult>> Futures_;
	public:
		/** Keeps the future, dropping those already finished. */
		void Add (const QFuture<LoadResult>& future);
		/** Waits for every kept computation. */
		void WaitForAll ();
		int GetRunningCount () const;
	};
}
