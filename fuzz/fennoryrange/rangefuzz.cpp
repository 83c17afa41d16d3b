#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <QByteArray>
#include <QString>
#include <plugins/fennory/requestparse.h>

using namespace Velnor::Fennory;

// The first eight bytes give the file size, the rest is the Range value. Every range
// must lie inside the file, the ranges must be sorted, apart and not cover the whole file,
// and their lengths must add up to at most the size.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	if (size < 8)
		return 0;

	quint64 raw = 0;
	std::memcpy (&raw, data, 8);
	const auto fileSize = static_cast<qint64> (raw % (1ULL << 42));
	const auto& header = QString::fromUtf8 (reinterpret_cast<const char*> (data + 8), static_cast<int> (size - 8));

	const auto& ranges = ParseRanges (header, fileSize);
	if (ranges.size () > MaxRanges)
		std::abort ();

	qint64 total = 0;
	qint64 previousEnd = -2;
	for (const auto& [start, end] : ranges)
	{
		if (start < 0 || end < start || end >= fileSize)
			std::abort ();
		if (start <= previousEnd + 1)
			std::abort ();
		previousEnd = end;
		total += end - start + 1;
	}
	if (total > fileSize)
		std::abort ();
	if (ranges.size () == 1 && total == fileSize)
		std::abort ();
	return 0;
}
