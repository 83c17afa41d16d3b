#pragma once

#include "collection.h"

namespace Velnor::SORNEL
{
	/** The media player's local collection, owned by the player. */
	class ILocalCollection
	{
	public:
		virtual ~ILocalCollection () = default;

		/** Every artist of the collection, in the collection's order. */
		virtual Collection::Artists_t AllArtists () const = 0;
	};
}
