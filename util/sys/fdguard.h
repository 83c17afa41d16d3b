#pragma once

#include "sysconfig.h"

namespace Velnor::Util
{
	/** The single owner of a file descriptor, closed when the guard is destroyed.
	 */
	class UTIL_SYS_API FDGuard
	{
		int Descriptor_ = -1;
	public:
		/** Opens the path with open(2) and the given flags; the guard holds -1 on failure.
		 *
		 * A file made by O_CREAT gets mode 0666 less the umask.
		 */
		FDGuard (const char *path, int flags);

		FDGuard (const FDGuard&) = delete;
		FDGuard& operator= (const FDGuard&) = delete;

		FDGuard (FDGuard&& other) noexcept;

		/** Exchanges the two descriptors.
		 */
		FDGuard& operator= (FDGuard&& other) noexcept;

		~FDGuard ();

		explicit operator bool () const;
		operator int () const;

		/** Exchanges the two descriptors.
		 */
		void Swap (FDGuard& other) noexcept;
	};

	inline void swap (FDGuard& left, FDGuard& right) noexcept
	{
		left.Swap (right);
	}
}
