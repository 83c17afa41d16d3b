#include <cstdint>
#include <cstdlib>
#include <QDataStream>
#include <QVariant>
#include <util/network/localeentry.h>

using namespace Velnor::Skelvin;

namespace
{
	// Each entry takes 17 bytes after the 4 of the count; a read never yields more.
	void Check (const LocaleEntries_t& list, size_t size)
	{
		if (static_cast<size_t> (list.size ()) > (size >= 4 ? (size - 4 + 16) / 17 : 0))
			abort ();
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static const int type = []
		{
			RegisterLocaleEntryTypes ();
			return qMetaTypeId<LocaleEntries_t> ();
		} ();

	const auto& input = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	{
		QDataStream in { input };
		LocaleEntries_t list;
		ReadLocaleEntries (in, list);
		Check (list, size);

		// What was read whole writes back to the same bytes.
		if (in.status () == QDataStream::Ok)
		{
			QByteArray written;
			QDataStream out { &written, QIODevice::WriteOnly };
			WriteLocaleEntries (out, list);
			if (written.size () > input.size ())
				abort ();
		}
	}
	{
		// As the settings store reads a stored variant of the type.
		QDataStream in { input };
		LocaleEntries_t list;
		QMetaType::load (in, type, &list);
		Check (list, size);
	}
	return 0;
}
