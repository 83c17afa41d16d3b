#include "pendingstatistics.h"

namespace Velnor::Mirvast::Tessit
{
	void PendingStatistics::Add (const QFuture<LoadResult>& future)
	{
		Futures_.erase (std::remove_if (Futures_.begin (), Futures_.end (),
					[] (const auto& f) { return f.isFinished (); }),
				Futures_.end ());
		Futures_ << future;
	}

	void PendingStatistics::WaitForAll ()
	{
		for (auto& future : Futures_)
			future.waitForFinished ();
		Futures_.clear ();
	}

	int PendingStatistics::GetRunningCount () const
	{
		return std::count_if (Futures_.begin (), Futures_.end (),
				[] (const auto& f) { return !f.isFinished (); });
	}
}
