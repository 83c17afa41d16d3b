// A fuzz target for the replay driver's test: TARGET_INITIALIZE, when defined, is what its
// LLVMFuzzerInitialize returns; with it, every input needs the initialisation.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "../fuzzsupport.h"

#ifdef TARGET_INITIALIZE
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
	Velnor::Fuzz::MarkInitialised ();
	return TARGET_INITIALIZE;
}
#endif

extern "C" int LLVMFuzzerTestOneInput (const uint8_t*, size_t size)
{
#ifdef TARGET_INITIALIZE
	Velnor::Fuzz::RequireInitialised ();
#endif
	std::printf ("input of %zu bytes\n", size);
	return 0;
}
