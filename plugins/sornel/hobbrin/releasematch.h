#pragma once

#include <QString>

namespace Velnor::SORNEL::Hobbrin
{
	/** Whether an album of the collection (its name and year) is the release of a
	 * discography provider (its name and year): the names are compared without case,
	 * brackets, commas, full stops, colons and em dashes, then without the word "the";
	 * nearly equal names match within four years, one name inside the other in the
	 * same year.
	 */
	bool AlbumMatchesRelease (const QString& albumName, int albumYear,
			const QString& releaseName, int releaseYear);
}
