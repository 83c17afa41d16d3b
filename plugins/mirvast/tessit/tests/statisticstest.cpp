/*
 * Checks how visits are turned into top pages and top sites, and how that result is collected
 * through a proxy. The tests build histories with Visit, pass them with the fixed Now to
 * ComputeStatistics, and compare the lists as strings through Urls and Titles. Unusual URLs and
 * dates are rows of a data table, while order, titles, limits and the proxy have tests of their
 * own.
 */
#include <QtTest>
#include <tests/support/mirvast/fakemirvastproxy.h>
#include <tests/support/mirvast/fakehistorystore.h>
#include "statistics.h"

using namespace Velnor;
using namespace Velnor::Mirvast;
using namespace Velnor::Mirvast::Tessit;

namespace
{
	// A fixed time makes the age of each visit exact, so the expected order does not depend on the
	// day of the run.
	const QDateTime Now { { 2026, 6, 15 }, { 12, 0 } };

	// A negative daysAgo puts the visit after Now: -3 gives 18 June. An empty title is replaced by
	// the URL.
	HistoryItem Visit (const QString& url, int daysAgo, const QString& title = {})
	{
		return { title.isEmpty () ? url : title, Now.addDays (-daysAgo), url };
	}

	QStringList Urls (const Entries_t& entries)
	{
		QStringList result;
		for (const auto& entry : entries)
			result << entry.first.toString ();
		return result;
	}

	QStringList Titles (const Entries_t& entries)
	{
		QStringList result;
		for (const auto& entry : entries)
			result << entry.second;
		return result;
	}

	// Eight pages of distinct sites, visited 1..8 days ago once each.
	History_t EightPages ()
	{
		History_t history;
		for (int i = 1; i <= 8; ++i)
			history << Visit (QString { "http://s%1.test/page" }.arg (i), i);
		return history;
	}
}

// QVariant must know the type before addColumn and QFETCH can carry it, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE (Velnor::Mirvast::History_t)

class StatisticsTest : public QObject
{
	Q_OBJECT
private slots:
	void edgeCases_data ()
	{
		QTest::addColumn<History_t> ("history");
		// Sorted, since ties come in no fixed order.
		QTest::addColumn<QStringList> ("pages");
		QTest::addColumn<QStringList> ("sites");

		QStringList eightPages, eightSites;
		for (int i = 1; i <= 8; ++i)
		{
			eightPages << QString { "http://s%1.test/page" }.arg (i);
			eightSites << QString { "http://s%1.test/" }.arg (i);
		}

		// Each age is 0, so no visit has any weight, yet all eight pages and sites must still be
		// listed.
		History_t today;
		for (const auto& page : eightPages)
			today << Visit (page, 0);
		QTest::newRow ("all visits today") << today << eightPages << eightSites;

		QTest::newRow ("future visit") << History_t { Visit ("http://f.test/a", -3) }
				<< QStringList { "http://f.test/a" } << QStringList { "http://f.test/" };
		QTest::newRow ("no slash after the host") << History_t { Visit ("http://bare.test", 2) }
				<< QStringList { "http://bare.test" } << QStringList {};
		QTest::newRow ("a path") << History_t { Visit ("https://p.test/x/y?z", 2) }
				<< QStringList { "https://p.test/x/y?z" } << QStringList { "https://p.test/" };
		QTest::newRow ("file:///") << History_t { Visit ("file:///etc/hosts", 2) }
				<< QStringList { "file:///etc/hosts" } << QStringList {};
		QTest::newRow ("about:blank") << History_t { Visit ("about:blank", 2) }
				<< QStringList { "about:blank" } << QStringList {};
		// The search starts at 1, so the key is "ab/" and the page stays.
		QTest::newRow ("no //") << History_t { Visit ("ab/cd", 2) }
				<< QStringList { "ab/cd" } << QStringList { "ab/" };
		// Both visits share one site key. The first URL equals that key, so it is expected among
		// the sites only.
		QTest::newRow ("site key is also a page")
				<< History_t { Visit ("http://k.test/", 2), Visit ("http://k.test/p", 3) }
				<< QStringList { "http://k.test/p" } << QStringList { "http://k.test/" };
		QTest::newRow ("empty history") << History_t {} << QStringList {} << QStringList {};
	}

	void edgeCases ()
	{
		QFETCH (History_t, history);
		QFETCH (QStringList, pages);
		QFETCH (QStringList, sites);

		const auto& result = ComputeStatistics (history, Now);
		auto gotPages = Urls (result.TopPages_);
		auto gotSites = Urls (result.TopSites_);
		gotPages.sort ();
		gotSites.sort ();
		QCOMPARE (gotPages, pages);
		QCOMPARE (gotSites, sites);
		// A site's title is its key text.
		for (const auto& site : result.TopSites_)
			QCOMPARE (site.second, site.first.toString ());
	}

	// One old visit can outweigh two newer ones, and a site sums the weights of its pages: ln10 =
	// 2.30 beats 2 ln3 = 2.20 among the pages, and 3.00 beats 2.20 among the sites.
	void weightsOrderByAgeAndCount ()
	{
		// Older visits weigh more; a visit today weighs nothing.
		const History_t history
		{
			Visit ("http://a.test/1", 1),
			Visit ("http://a.test/2", 9),
			Visit ("http://b.test/1", 2),
			Visit ("http://b.test/1", 2),
			Visit ("http://c.test/1", 0),
		};
		const auto& result = ComputeStatistics (history, Now);
		// The extra parentheses keep the commas of the braced list from splitting the macro's
		// arguments.
		QCOMPARE (Urls (result.TopPages_),
				(QStringList { "http://a.test/2", "http://b.test/1", "http://a.test/1", "http://c.test/1" }));
		// a: ln2 + ln10, b: 2 ln3, c: 0.
		QCOMPARE (Urls (result.TopSites_), (QStringList { "http://a.test/", "http://b.test/", "http://c.test/" }));
	}

	void firstTitleWins ()
	{
		// Both visits have the same URL and merge into one page, which takes the title of the
		// entry that stands first in the history.
		const History_t history
		{
			Visit ("http://t.test/p", 3, "Earlier"),
			Visit ("http://t.test/p", 1, "Later"),
		};
		QCOMPARE (Titles (ComputeStatistics (history, Now).TopPages_), QStringList { "Earlier" });
	}

	void atMostEight ()
	{
		History_t history;
		// Both %1 take the same number. Entry i is i + 1 days old, so the last one, h19, is 20
		// days old and has to lead.
		for (int i = 0; i < 20; ++i)
			history << Visit (QString { "http://h%1.test/p%1" }.arg (i), i + 1);
		const auto& result = ComputeStatistics (history, Now);
		QCOMPARE (result.TopPages_.size (), 8);
		QCOMPARE (result.TopSites_.size (), 8);
		// The oldest weigh most.
		QCOMPARE (result.TopPages_.first ().first.toString (), QString { "http://h19.test/p19" });

		// Without the s8 visit seven pages remain, and the list is not padded to eight.
		auto seven = EightPages ();
		seven.removeLast ();
		QCOMPARE (ComputeStatistics (seven, Now).TopPages_.size (), 7);
	}

	void throughTheProxy ()
	{
		QVERIFY (CollectStatistics (nullptr, Now).TopPages_.isEmpty ());

		TestSupport::FakeMirvastProxy proxy { [] (const QUrl&) { return nullptr; } };
		proxy.GetHistory ()->SetItems (EightPages ());
		const auto& result = CollectStatistics (&proxy, Now);
		QCOMPARE (result.TopPages_.size (), 8);
		QCOMPARE (proxy.GetHistory ()->GetLoadCount (), 1);
	}
};

QTEST_GUILESS_MAIN (StatisticsTest)
#include "statisticstest.moc"
