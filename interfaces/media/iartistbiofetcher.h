#pragma once

#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include "audiostructs.h"

class QObject;

namespace Velnor::Media
{
	/** A biography request in flight. Its object emits ready () or error (); the
	 * fetcher owns it.
	 */
	class IPendingArtistBio
	{
	public:
		virtual ~IPendingArtistBio () = default;

		virtual QObject* GetQObject () = 0;

		/** What the fetcher found, possibly partial after error (). */
		virtual ArtistBio GetArtistBio () const = 0;
	};

	/** A service that fetches artist biographies. The reserved operation keeps the place
	 * of a fetcher operation no plug-in here calls.
	 */
	class IArtistBioFetcher
	{
	public:
		virtual ~IArtistBioFetcher () = default;

		virtual void Reserved1 () = 0;

		/** Starts fetching the artist's biography; with additionalImages, also further
		 * pictures.
		 */
		virtual IPendingArtistBio* RequestArtistBio (const QString& artist, bool additionalImages) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Media::IPendingArtistBio, VELNOR_IID_MEDIA_IPENDINGARTISTBIO)
Q_DECLARE_INTERFACE (Velnor::Media::IArtistBioFetcher, VELNOR_IID_MEDIA_IARTISTBIOFETCHER)
