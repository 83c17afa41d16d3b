#pragma once

#include <thread>

namespace Velnor
{
	/** Reads the system's font configuration into Qt's font database on a thread of its
	 * own, while the main thread builds the core: the first widget that lays out text
	 * would read it on the main thread otherwise. Qt guards the database with a lock, so
	 * a widget that needs it sooner waits for it.
	 *
	 * Make it after the application object; it waits for the thread when it goes.
	 */
	class FontWarmUp
	{
		std::thread Thread_;
	public:
		FontWarmUp ();
		~FontWarmUp ();

		FontWarmUp (const FontWarmUp&) = delete;
		FontWarmUp& operator= (const FontWarmUp&) = delete;
	};
}
