#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <interfaces/sornel/ilocalcollection.h>
#include <interfaces/sornel/isornelproxy.h>

namespace Velnor::TestSupport
{
	/** The media player's proxy: it serves the test's collection (Artists_, in order)
	 * and records every release preview.
	 */
	class FakeSornelProxy : public SORNEL::ISornelProxy
						  , public SORNEL::ILocalCollection
	{
	public:
		struct Preview
		{
			QString Artist_;
			QString Release_;
			QList<QPair<QString, int>> Tracks_;
		};

		Collection::Artists_t Artists_;
		QList<Preview> Previews_;

		/** An artist with albums of the names and years given. */
		static Collection::Artist MakeArtist (int id, const QString& name,
				const QList<QPair<QString, int>>& albums = {});

		SORNEL::ILocalCollection* LocalCollection () const override;
		void Reserved2 () override;
		void Reserved3 () override;
		void Reserved4 () override;
		void PreviewRelease (const QString& artist, const QString& release,
				const QList<QPair<QString, int>>& tracks) override;

		Collection::Artists_t AllArtists () const override;
	};
}
