#include "fdguard.h"
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace Velnor::Util
{
	// With O_CREAT, open(2) takes the new file's mode as a third argument: without
	// it the mode would be whatever lies on the stack. 0666 is narrowed by the umask.
	FDGuard::FDGuard (const char *path, int flags)
	: Descriptor_ { open (path, flags, 0666) }
	{
	}

	FDGuard::FDGuard (FDGuard&& other) noexcept
	: Descriptor_ { std::exchange (other.Descriptor_, -1) }
	{
	}

	FDGuard& FDGuard::operator= (FDGuard&& other) noexcept
	{
		Swap (other);
		return *this;
	}

	FDGuard::~FDGuard ()
	{
		if (Descriptor_ >= 0)
			close (Descriptor_);
	}

	FDGuard::operator bool () const
	{
		return Descriptor_ >= 0;
	}

	FDGuard::operator int () const
	{
		return Descriptor_;
	}

	void FDGuard::Swap (FDGuard& other) noexcept
	{
		std::swap (Descriptor_, other.Descriptor_);
	}
}
