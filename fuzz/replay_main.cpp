// Runs LLVMFuzzerTestOneInput once on each file named on the command line (or found in a
// named directory), for builds without libFuzzer. Options beginning with '-' are ignored.
// As libFuzzer does, it first calls the target's LLVMFuzzerInitialize if the target has one;
// a non-zero result ends the run with a failure.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__ ((weak)) int LLVMFuzzerInitialize (int *argc, char ***argv);

namespace
{
	void RunFile (const std::filesystem::path& path)
	{
		std::ifstream in { path, std::ios::binary };
		std::vector<char> bytes { std::istreambuf_iterator<char> { in }, {} };
		LLVMFuzzerTestOneInput (reinterpret_cast<const uint8_t*> (bytes.data ()), bytes.size ());
	}
}

int main (int argc, char **argv)
{
	if (LLVMFuzzerInitialize && LLVMFuzzerInitialize (&argc, &argv))
	{
		std::fprintf (stderr, "LLVMFuzzerInitialize failed\n");
		return 1;
	}

	int count = 0;
	for (int i = 1; i < argc; ++i)
	{
		if (argv [i] [0] == '-')
			continue;
		const std::filesystem::path path { argv [i] };
		if (std::filesystem::is_directory (path))
		{
			for (const auto& entry : std::filesystem::directory_iterator { path })
				if (entry.is_regular_file ())
				{
					RunFile (entry.path ());
					++count;
				}
		}
		else
		{
			RunFile (path);
			++count;
		}
	}
	std::printf ("replayed %d inputs\n", count);
	return 0;
}
