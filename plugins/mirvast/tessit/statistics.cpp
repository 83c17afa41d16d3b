/*
 * Ranks the browser history into top pages and top sites. CollectStatistics loads the history
 * through the proxy and passes it to ComputeStatistics, which adds up a weight per visit for the
 * full address and for its site, sorts both tables and keeps the best eight of each.
 */
#include "statistics.h"
#include <algorithm>
#include <cmath>
#include <QHash>
#include <QStringView>
#include <interfaces/mirvast/iproxyobject.h>

namespace Velnor::Mirvast::Tessit
{
	namespace
	{
		constexpr int MaxEntries = 8;

		double Weight (const QDateTime& visit, const QDateTime& now)
		{
			// Whole days: a visit today weighs ln 1 = 0, one nine days ago ln 10, about 2.30. A
			// visit dated in the future would give ln of zero or less, so it counts as 0.
			const auto days = visit.daysTo (now);
			return days + 1 > 0 ? std::log (static_cast<double> (days + 1)) : 0;
		}

		// The scheme, "//", the host and the slash after it, or an empty view.
		QStringView SiteKey (const QString& url)
		{
			const int start = url.indexOf ("//") + 2;
			const int end = url.indexOf ('/', start);
			if (start < end)
				return QStringView { url }.left (end + 1);
			return {};
		}

		template<typename K>
		QList<QPair<K, double>> SortedByScore (const QHash<K, double>& scores)
		{
			QList<QPair<K, double>> sorted;
			sorted.reserve (scores.size ());
			for (auto i = scores.begin (); i != scores.end (); ++i)
				sorted.append ({ i.key (), i.value () });
			// Entries of equal score come in no fixed order, as neither the hash nor std::sort
			// keeps one.
			std::sort (sorted.begin (), sorted.end (),
					[] (const auto& l, const auto& r) { return l.second > r.second; });
			return sorted;
		}
	}

	LoadResult ComputeStatistics (const History_t& history, const QDateTime& now)
	{
		QHash<QString, double> pageScores;
		// The keys are views into the URL strings of history, which must stay unchanged while this
		// table is in use.
		QHash<QStringView, double> siteScores;
		for (const auto& item : history)
		{
			const auto weight = Weight (item.DateTime_, now);
			pageScores [item.URL_] += weight;
			const auto& key = SiteKey (item.URL_);
			if (!key.isEmpty ())
				siteScores [key] += weight;
		}

		LoadResult result;
		const auto& sites = SortedByScore (siteScores);
		for (int i = 0; i < std::min<int> (sites.size (), MaxEntries); ++i)
		{
			const auto& text = sites.at (i).first.toString ();
			result.TopSites_.append ({ QUrl { text }, text });
			// A site's root address that is already shown as a site is not repeated among the
			// pages.
			pageScores.remove (text);
		}

		const auto& pages = SortedByScore (pageScores);
		for (int i = 0; i < std::min<int> (pages.size (), MaxEntries); ++i)
		{
			const auto& url = pages.at (i).first;
			// Always finds an item, as the addresses come from this history; with several visits
			// the first one in the list gives the title.
			const auto pos = std::find_if (history.begin (), history.end (),
					[&url] (const HistoryItem& item) { return item.URL_ == url; });
			result.TopPages_.append ({ QUrl { url }, pos->Title_ });
		}
		return result;
	}

	LoadResult CollectStatistics (IProxyObject *proxy, const QDateTime& now)
	{
		if (!proxy)
			return {};
		const auto& store = proxy->HistoryStore ();
		if (!store)
			return {};

		History_t history;
		store->LoadHistory (history);
		return ComputeStatistics (history, now);
	}
}
