/*
 * Decides whether two titles name the same release, from the strictest test to looser ones that
 * also weigh the years.
 */
#include "releasematch.h"
#include <cstdlib>

namespace Velnor::SORNEL::Hobbrin
{
	namespace
	{
		QString StripPunctuation (QString name)
		{
			for (const auto c : { '(', ')', ',', '.', ':' })
				name.remove (QChar { c });
			name.remove (QChar { 0x2014 });
			// Closes the gaps that removed marks leave, so a dash between spaces doesn't end up as
			// a double space.
			return name.simplified ();
		}

		QString StripArticle (QString name)
		{
			name.remove (" the ", Qt::CaseInsensitive);
			if (name.startsWith ("the ", Qt::CaseInsensitive))
				name = name.mid (4);
			return name.simplified ();
		}
	}

	bool AlbumMatchesRelease (const QString& albumName, int albumYear,
			const QString& releaseName, int releaseYear)
	{
		auto album = StripPunctuation (albumName.toLower ());
		auto release = StripPunctuation (releaseName.toLower ());
		// Equal names match whatever the years, so a reissue dated decades later still counts as
		// owned.
		if (album == release)
			return true;

		album = StripArticle (album);
		release = StripArticle (release);
		if (albumYear == releaseYear && (album.contains (release) || release.contains (album)))
			return true;

		// "The Wall" of 1979 and "Wall" of 1983 match, being 4 years apart; with 1984 they don't.
		return std::abs (albumYear - releaseYear) <= 4 && album == release;
	}
}
