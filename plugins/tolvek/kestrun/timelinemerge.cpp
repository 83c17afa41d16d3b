/*
 * Works out by id where a received batch joins the statuses on screen, and reports back what was
 * newly appended.
 */
#include "timelinemerge.h"
#include <algorithm>

namespace Velnor::Tolvek::Kestrun
{
	MergeResult MergeBatch (QList<Tweet_ptr>& screen, QList<Tweet_ptr> batch)
	{
		if (batch.isEmpty ())
			return {};

		if (!screen.isEmpty () && batch.last ()->GetId () == screen.first ()->GetId ())
		{
			batch.removeLast ();
			screen = batch + screen;
			return { true, {} };
		}

		if (!screen.isEmpty ())
		{
			const auto firstId = batch.first ()->GetId ();
			const auto pos = std::find_if (screen.begin (), screen.end (),
					[firstId] (const Tweet_ptr& twit) { return twit->GetId () == firstId; });
			if (pos != screen.end ())
			{
				// The smaller count keeps the erase within the batch: with 3, 4, 5 on screen and
				// 4, 5, 6 received it is two, leaving 6.
				const auto overlap = std::min<int> (screen.end () - pos, batch.size ());
				batch.erase (batch.begin (), batch.begin () + overlap);
			}
		}

		screen += batch;
		return { false, batch };
	}
}
