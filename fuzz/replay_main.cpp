// Runs LLVMFuzzerTestOneInput once on each file named on the command line (or found in a
// named directory), for builds without libFuzzer. Options beginning with '-' are ignored.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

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
