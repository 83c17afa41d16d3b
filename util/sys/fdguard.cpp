#include "fdguard.h"
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace Velnor::Util
{
	FDGuard::FDGuard (const char *path, int flags)
	: Descriptor_ { open (path, flags) }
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
