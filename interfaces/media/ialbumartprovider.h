#pragma once

#include <QList>
#include <QUrl>
#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include "audiostructs.h"

class QObject;

namespace Velnor::Media
{
	/** A cover request in flight. Its object emits
	 * urlsReady (Velnor::Media::AlbumInfo, QList<QUrl>), spelt so in the signal's
	 * declaration, when the covers are known; the requester deletes the object then.
	 * The two reserved operations keep the places of reply operations no plug-in here
	 * calls.
	 */
	class IPendingAlbumArt
	{
	public:
		virtual ~IPendingAlbumArt () = default;

		virtual QObject* GetQObject () = 0;

		virtual void Reserved2 () = 0;
		virtual void Reserved3 () = 0;

		/** The cover URLs, best first. */
		virtual QList<QUrl> GetImageUrls () const = 0;
	};

	/** A service that finds album covers. The reserved operation keeps the place of a
	 * provider operation no plug-in here calls.
	 */
	class IAlbumArtProvider
	{
	public:
		virtual ~IAlbumArtProvider () = default;

		virtual void Reserved1 () = 0;

		virtual IPendingAlbumArt* RequestAlbumArt (const AlbumInfo& album) const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Media::IPendingAlbumArt, VELNOR_IID_MEDIA_IPENDINGALBUMART)
Q_DECLARE_INTERFACE (Velnor::Media::IAlbumArtProvider, VELNOR_IID_MEDIA_IALBUMARTPROVIDER)
