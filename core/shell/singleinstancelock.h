#pragma once

#include <QString>

namespace Velnor
{
	/** An exclusive lock of the user's own, taken by starters around probing the running
	 * instance and starting to listen, so that two starters never both decide to serve.
	 *
	 * It is an flock on a file beside the socket (mode 0600), released when this object
	 * goes or the process ends.
	 */
	class SingleInstanceLock
	{
		int Fd_ = -1;
	public:
		/** Waits for the lock on socketPath + ".lock". */
		explicit SingleInstanceLock (const QString& socketPath);
		~SingleInstanceLock ();

		SingleInstanceLock (const SingleInstanceLock&) = delete;
		SingleInstanceLock& operator= (const SingleInstanceLock&) = delete;

		bool IsLocked () const;
		void Unlock ();
	};
}
