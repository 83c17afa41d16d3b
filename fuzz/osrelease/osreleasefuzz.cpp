/*
 * Feeds raw bytes to the release-file parsers and traps on an empty field name or a release text
 * longer than 1024; DescribeOsRelease only has to return.
 */
#include <cstddef>
#include <cstdint>
#include <QByteArray>
#include <util/sys/osrelease.h>

using namespace Velnor::Util::SysInfo;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto& input = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));

	const auto& fields = ParseOsRelease (input);
	for (auto i = fields.begin (); i != fields.end (); ++i)
		if (i.key ().isEmpty ())
			__builtin_trap ();

	DescribeOsRelease (input);

	if (ParseReleaseFileText (input).size () > 1024)
		__builtin_trap ();

	return 0;
}
