/*
 * Gives the same bytes to the desktop-file parser and to a reference model, and aborts when their
 * results differ.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <QByteArray>
#include <util/xdg/desktopparser.h>
#include <tests/support/xdg/desktopmodel.h>

using namespace Velnor::Util::XDG;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	// No bytes are copied here, so input must not outlive data.
	const auto& input = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto& parsed = DesktopParser {} (input);

	// The model's regular expressions recurse per byte: long lines would only test the stack.
	int longest = 0;
	for (const auto& line : input.split ('\n'))
		longest = std::max (longest, line.size ());
	// A line of 1024 bytes is still compared.
	if (longest > 1024)
		return 0;

	if (parsed != Model::Parse (input))
	{
		std::fprintf (stderr, "parser and model differ\n");
		std::abort ();
	}
	return 0;
}
