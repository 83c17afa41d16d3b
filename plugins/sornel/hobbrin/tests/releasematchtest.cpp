/*
 * Checks AlbumMatchesRelease against a table of album and release names with their years. Qt Test
 * runs matches () once for each row that matches_data () adds, and a row passes when the function
 * gives the expected answer with the two sides in either order. The rows share no state, so they
 * can be added, removed or reordered freely.
 */
#include <QtTest>
#include <plugins/sornel/hobbrin/releasematch.h>

using namespace Velnor::SORNEL::Hobbrin;

class ReleaseMatchTest : public QObject
{
	Q_OBJECT
private slots:
	void matches_data ()
	{
		QTest::addColumn<QString> ("album");
		QTest::addColumn<int> ("albumYear");
		QTest::addColumn<QString> ("release");
		QTest::addColumn<int> ("releaseYear");
		QTest::addColumn<bool> ("match");

		// These three rows fix the tolerance for names that are equal only once the article is
		// dropped: 2001 against 2003 or 2005 matches, 2001 against 2006 does not.
		QTest::newRow ("leading article, two years apart") << "The Long Road" << 2001 << "Long Road" << 2003 << true;
		QTest::newRow ("leading article, four years apart") << "The Long Road" << 2001 << "Long Road" << 2005 << true;
		QTest::newRow ("names equal without the article, five years apart") << "The Long Road" << 2001 << "Long Road" << 2006 << false;
		QTest::newRow ("inner article goes with its spaces") << "Songs of the North" << 1999 << "Songs ofNorth" << 2002 << true;
		QTest::newRow ("inner article in a different year, no containment") << "Songs of the North" << 1999 << "Songs of North" << 2010 << false;
		// Names equal without dropping an article match at any distance: 20 years here, 22 in the
		// letter case row.
		QTest::newRow ("equal names, any years") << "Kino" << 1980 << "Kino" << 2000 << true;
		QTest::newRow ("contained in the same year") << "Blood Type" << 1988 << "Blood Type (Remastered)" << 1988 << true;
		QTest::newRow ("containing in the same year") << "Blood Type Deluxe Edition" << 1988 << "Blood Type" << 1988 << true;
		QTest::newRow ("contained a year apart") << "Blood Type" << 1988 << "Blood Type Deluxe" << 1989 << false;
		// Nothing is left of this name after normalising, and an empty string is contained in any
		// name, so the same-year containment rule accepts it.
		QTest::newRow ("empty after normalising, same year") << "(...)" << 1990 << "Anything at all" << 1990 << true;
		QTest::newRow ("empty after normalising, other year") << "(...)" << 1990 << "Anything at all" << 1991 << false;
		QTest::newRow ("letter case") << "STAR CALLED SUN" << 1989 << "star called sun" << 2011 << true;
		QTest::newRow ("em dash") << QString::fromUtf8 ("Night \xe2\x80\x94 Day") << 1970 << "Night Day" << 1990 << true;
		QTest::newRow ("en dash stays") << QString::fromUtf8 ("Night \xe2\x80\x93 Day") << 1970 << "Night Day" << 1990 << false;
		QTest::newRow ("punctuation and white space") << "L.A.  Woman:" << 1971 << "LA, Woman" << 1971 << true;
		QTest::newRow ("different names") << "Strange Days" << 1967 << "Waiting for the Sun" << 1968 << false;
		// Four years is still within the article tolerance, so cutting "the" out of the word would
		// turn this row into a match.
		QTest::newRow ("article inside a word stays") << "Theatre" << 1990 << "atre" << 1994 << false;
	}

	void matches ()
	{
		QFETCH (QString, album);
		QFETCH (int, albumYear);
		QFETCH (QString, release);
		QFETCH (int, releaseYear);
		QFETCH (bool, match);

		QCOMPARE (AlbumMatchesRelease (album, albumYear, release, releaseYear), match);
		// The rule treats both sides alike.
		QCOMPARE (AlbumMatchesRelease (release, releaseYear, album, albumYear), match);
	}
};

QTEST_APPLESS_MAIN (ReleaseMatchTest)
#include "releasematchtest.moc"
