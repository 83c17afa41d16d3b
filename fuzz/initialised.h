#pragma once

#include <cstdio>
#include <cstdlib>

// A target whose inputs need what its LLVMFuzzerInitialize sets up (an application, registered
// types) marks it there and requires it for each input: a driver that never called it makes
// the run fail instead of testing nothing.
namespace Velnor::Fuzz
{
	inline bool& InitialisedFlag ()
	{
		static bool initialised = false;
		return initialised;
	}

	inline void MarkInitialised ()
	{
		InitialisedFlag () = true;
	}

	inline void RequireInitialised ()
	{
		if (!InitialisedFlag ())
		{
			std::fputs ("LLVMFuzzerInitialize was not called\n", stderr);
			std::abort ();
		}
	}
}
