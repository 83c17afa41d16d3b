// Reads a to-do record from arbitrary bytes. Whatever is read must write and
// read back to the same bytes.
#include <cstdlib>
#include <QCoreApplication>
#include <plugins/dravik/storage/todoitem.h>
#include "../fuzzsupport.h"

namespace
{
	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Quiet);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	using Velnor::Dravik::TodoItem;

	const auto item = TodoItem::Deserialize (QByteArray { reinterpret_cast<const char*> (data), static_cast<int> (size) });
	if (!item)
		return 0;

	const auto bytes = item->Serialize ();
	const auto again = TodoItem::Deserialize (bytes);
	if (!again || again->Serialize () != bytes || item->Clone ()->Serialize () != bytes)
		abort ();
	return 0;
}
