#pragma once

namespace Velnor::Tolvek::Kestrun
{
	/** The kind of timeline a tab shows.
	 */
	enum FeedMode
	{
		FMHomeTimeline = 0,
		FMUserTimeline = 2,
		FMSearchResult = 3,
		FMFavorites = 5
	};

	/** The kinds of signed REST request.
	 */
	enum TwitterRequest
	{
		TRHomeTimeline = 0,
		TRUserTimeline = 2,
		TRSearch = 3,
		TRUpdate = 4,
		TRDirect = 5,
		TRRetweet = 6,
		TRReply = 7,
		TRSpamReport = 8,
		TRDelete = 9,
		TRFavoriteCreate = 10,
		TRFavoriteDelete = 11,
		TRFavoriteList = 12
	};
}
