// Loads a to-do storage from an "Items/List" array built from arbitrary bytes:
// the first byte moves the stored "size" away from the number of entries
// (-1 to +2) or makes it no count at all, the rest is split into the entries'
// records at "|||". The
// storage must hold only readable items, keep them across a change and a
// restart, and never lose one.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <QCoreApplication>
#include <QSettings>
#include <plugins/dravik/core.h>
#include <plugins/dravik/storage/todostorage.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/memorysettingsformat.h>
#include "../fuzzsupport.h"

namespace
{
	const QString Context = "Fuzz";

	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	// In memory: a settings file synced and renamed on disk for every input is slow.
	const auto Format = Velnor::TestSupport::GetMemorySettingsFormat ();

	std::unique_ptr<QSettings> OpenFile ()
	{
		return std::make_unique<QSettings> (Format, QSettings::UserScope,
				QCoreApplication::organizationName (),
				QCoreApplication::applicationName () + "_Dravik_" + Context);
	}

	void Check (bool condition)
	{
		if (!condition)
			abort ();
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	Velnor::TestSupport::PlaceMemorySettings ();
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");
	Velnor::Dravik::Core::Instance ().SetProxy (Velnor::TestSupport::FakeCoreProxy::Make ());
	qInstallMessageHandler (Quiet);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	using namespace Velnor::Dravik;

	if (!size)
		return 0;

	const QByteArray input { reinterpret_cast<const char*> (data) + 1, static_cast<int> (size - 1) };
	const auto entries = input.split ('|').mid (0, 64);
	QList<QByteArray> records;
	for (int i = 0; i < entries.size (); i += 3)
		records << entries [i];
	// 0 to 3: a count near the entries'; then counts that are no count, which read every entry.
	const auto pick = data [0] % 8;
	const auto storedSize = pick < 4 ? records.size () + pick - 1 : records.size ();
	const QVariant damagedSize = pick == 4 ? QVariant { "abc" } : pick == 5 ? QVariant { "-1" } : QVariant { " 1 " };

	{
		const auto file = OpenFile ();
		file->clear ();
		file->beginGroup ("Items");
		file->beginWriteArray ("List", storedSize);
		for (int i = 0; i < records.size (); ++i)
		{
			file->setArrayIndex (i);
			file->setValue ("Item", records [i]);
		}
		file->endArray ();
		if (pick == 7)
			file->remove ("List/size");
		else if (pick >= 4)
			file->setValue ("List/size", damagedSize);
		file->endGroup ();
	}
	// " 1 " is read as the count 1.
	const auto readable = pick == 6 ? std::min (storedSize, 1) : storedSize;

	int count = 0;
	{
		TodoStorage storage { Context, Format };
		count = storage.GetNumItems ();
		Check (count <= std::max (readable, 0));
		const auto& items = storage.GetAllItems ();
		Check (items.size () == count);
		// A count that is no count hides no readable entry.
		if (pick >= 4 && pick != 6)
			Check (count == std::count_if (records.begin (), records.end (),
					[] (const QByteArray& record) { return TodoItem::Deserialize (record) != nullptr; }));
		if (count)
		{
			storage.AddDependency (items.last ()->GetID (), items.first ()->GetID ());
			storage.UpdateItem (items.first ());
			storage.RemoveItem (items.first ()->GetID ());
			--count;
			Check (storage.GetNumItems () == count);
		}
	}

	TodoStorage storage { Context, Format };
	Check (storage.GetNumItems () == count);
	return 0;
}
