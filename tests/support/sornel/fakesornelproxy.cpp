/*
 * Acts as both the proxy and its local collection, serving the artists a test puts into Artists_
 * and recording preview requests in Previews_ without playing them.
 */
#include "fakesornelproxy.h"

namespace Velnor::TestSupport
{
	Collection::Artist FakeSornelProxy::MakeArtist (int id, const QString& name,
			const QList<QPair<QString, int>>& albums)
	{
		Collection::Artist artist { id, name, {} };
		// Album IDs follow from the artist's: artist 3 gets 3001, 3002 and so on, distinct between
		// artists up to 1000 albums.
		int albumId = id * 1000;
		for (const auto& album : albums)
			artist.Albums_ << std::make_shared<Collection::Album> (Collection::Album { ++albumId, album.first, album.second, {} });
		return artist;
	}

	SORNEL::ILocalCollection* FakeSornelProxy::LocalCollection () const
	{
		return const_cast<FakeSornelProxy*> (this);
	}

	void FakeSornelProxy::Reserved2 ()
	{
	}

	void FakeSornelProxy::Reserved3 ()
	{
	}

	void FakeSornelProxy::Reserved4 ()
	{
	}

	void FakeSornelProxy::PreviewRelease (const QString& artist, const QString& release,
			const QList<QPair<QString, int>>& tracks)
	{
		Previews_.append ({ artist, release, tracks });
	}

	Collection::Artists_t FakeSornelProxy::AllArtists () const
	{
		return Artists_;
	}
}
