#pragma once

#include <QList>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include "audiostructs.h"

class QObject;

namespace Velnor::Media
{
	/** A discography request in flight. Its object emits ready () when the releases are
	 * there and error (QString) when the request failed; the provider owns it.
	 */
	class IPendingDisco
	{
	public:
		virtual ~IPendingDisco () = default;

		virtual QObject* GetQObject () = 0;

		/** The releases found, valid after ready (). */
		virtual QList<ReleaseInfo> GetReleases () const = 0;
	};

	/** A service that knows the releases of artists. The two reserved operations keep the
	 * places of provider operations no plug-in here calls.
	 */
	class IDiscographyProvider
	{
	public:
		virtual ~IDiscographyProvider () = default;

		virtual void Reserved1 () = 0;

		/** Starts looking up the artist's releases. */
		virtual IPendingDisco* GetDiscography (const QString& artist) = 0;

		virtual void Reserved3 () = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Media::IPendingDisco, VELNOR_IID_MEDIA_IPENDINGDISCO)
Q_DECLARE_INTERFACE (Velnor::Media::IDiscographyProvider, VELNOR_IID_MEDIA_IDISCOGRAPHYPROVIDER)
