// The first 8 bytes are the address to look up, the next one the chunk size; the rest
// is the maps text.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <plugins/faltrane/mapsscanner.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	if (size < 9)
		return 0;

	uintptr_t address = 0;
	std::memcpy (&address, data, sizeof (address));
	const size_t chunk = data [8] ? data [8] : 1;
	data += 9;
	size -= 9;

	for (const size_t outSize : { size_t { 1 }, size_t { 16 }, size_t { 4096 } })
	{
		char out [4096];
		Velnor::Faltrane::MapsScanner scanner { address, out, outSize };
		for (size_t pos = 0; pos < size; pos += chunk)
			scanner.Feed (reinterpret_cast<const char*> (data) + pos, chunk < size - pos ? chunk : size - pos);
		scanner.Finish ();
		if (std::strlen (out) >= outSize)
			__builtin_trap ();
	}
	return 0;
}
