#pragma once

#include <memory>
#include <QList>
#include <QPair>
#include <QString>

namespace Velnor::SORNEL
{
	class ILocalCollection;

	/** What the media player offers its sub-plug-ins. The three reserved operations
	 * keep the places of player operations no plug-in here calls.
	 */
	class ISornelProxy
	{
	public:
		virtual ~ISornelProxy () = default;

		/** The local collection; the player owns it. */
		virtual ILocalCollection* LocalCollection () const = 0;

		virtual void Reserved2 () = 0;
		virtual void Reserved3 () = 0;
		virtual void Reserved4 () = 0;

		/** Previews a release: its artist, its name and its tracks (name, length in
		 * seconds).
		 */
		virtual void PreviewRelease (const QString& artist, const QString& release,
				const QList<QPair<QString, int>>& tracks) = 0;
	};

	using ISornelProxy_ptr = std::shared_ptr<ISornelProxy>;
}
