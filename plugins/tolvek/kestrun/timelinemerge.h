#pragma once

#include <QList>
#include "tweet.h"

namespace Velnor::Tolvek::Kestrun
{
	/** What a received batch did to the statuses on screen.
	 */
	struct MergeResult
	{
		/** The batch was a page of older statuses, put in front. */
		bool Older_ = false;
		/** The statuses appended at the newest end, to be announced. */
		QList<Tweet_ptr> Added_;
	};

	/** Merges a batch (oldest first) into the statuses on screen (oldest first), by id:
	 * a batch whose last status is the oldest one on screen goes in front without it;
	 * otherwise what overlaps the newest end is dropped and the rest appended.
	 */
	MergeResult MergeBatch (QList<Tweet_ptr>& screen, QList<Tweet_ptr> batch);
}
