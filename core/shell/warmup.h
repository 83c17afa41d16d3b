#pragma once

#include <functional>
#include <thread>

namespace Velnor
{
	/** Work that start-up needs soon, done on a thread of its own while the main thread
	 * goes on; the thread is joined when the warm-up goes. Make it after the application
	 * object.
	 */
	class WarmUp
	{
		std::thread Thread_;
	public:
		explicit WarmUp (std::function<void ()> work);
		~WarmUp ();

		WarmUp (const WarmUp&) = delete;
		WarmUp& operator= (const WarmUp&) = delete;
	};

	/** Reads the system's font configuration into Qt's font database, which the first
	 * widget that lays out text reads otherwise. Qt guards the database with a lock: a
	 * widget that needs it sooner waits for the same work.
	 */
	void FillFontDatabase ();

	/** Makes Qt's network configuration manager, which loads its bearer plug-ins and asks
	 * the system's network services what there is. Every network access manager shares
	 * it, and the first would make it on the main thread otherwise; Qt makes it under a
	 * lock and hands it to the main thread.
	 */
	void LoadNetworkConfigurations ();
}
