// Reads arbitrary bytes as an iCalendar file and merges its tasks into a
// to-do store in a temporary settings file. The first byte picks the merge
// choices; the store starts with two tasks, "{a}" (depending on "{b}") and
// "{b}" titled "Same", so that matches by id and by title happen. The store
// must keep its ids unique, its dependencies and its tasks across a restart;
// why reading stopped must name lines of the file.
#include <cstdlib>
#include <memory>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <plugins/dravik/core.h>
#include <plugins/dravik/ical/icalgrammar.h>
#include <plugins/dravik/ical/icalparser.h>
#include <plugins/dravik/ical/itemsmerger.h>
#include <plugins/dravik/storage/todostorage.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/faketagsmanager.h>
#include <tests/support/memorysettingsformat.h>
#include "../fuzzsupport.h"

namespace
{
	const QString Context = "FuzzICal";
	// In memory: a settings file synced and renamed on disk for every input is slow.
	const auto Format = Velnor::TestSupport::GetMemorySettingsFormat ();
	std::shared_ptr<Velnor::TestSupport::FakeCoreProxy> Proxy;
	const QRegularExpression LineNumber { "line (\\d+)" };

	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	void Check (bool condition)
	{
		if (!condition)
			abort ();
	}

	QStringList Ids (const Velnor::Dravik::TodoStorage& storage)
	{
		QStringList ids;
		for (const auto& item : storage.GetAllItems ())
			ids << item->GetID ();
		return ids;
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");
	Velnor::TestSupport::PlaceMemorySettings ();
	Proxy = Velnor::TestSupport::FakeCoreProxy::Make ();
	Velnor::Dravik::Core::Instance ().SetProxy (Proxy);
	// Two tags of one name: CATEGORIES naming it makes the tags manager throw.
	Proxy->GetFakeTagsManager ()->Plant ("twice");
	Proxy->GetFakeTagsManager ()->Plant ("twice");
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

	QSettings { Format, QSettings::UserScope,
			QCoreApplication::organizationName (),
			QCoreApplication::applicationName () + "_Dravik_" + Context }.clear ();

	MergeOptions options;
	options.Priority_ = data [0] & 1 ? MergeOptions::Current : MergeOptions::Imported;
	options.SameTitle_ = data [0] & 2 ? MergeOptions::LeaveDistinct : MergeOptions::Merge;
	const auto& file = QByteArray::fromRawData (reinterpret_cast<const char*> (data) + 1, static_cast<int> (size - 1));

	QStringList ids;
	{
		TodoStorage storage { Context, Format };
		const auto a = std::make_shared<TodoItem> ("{a}");
		a->SetDeps ({ "{b}" });
		storage.AddItem (a);
		const auto b = std::make_shared<TodoItem> ("{b}");
		b->SetTitle ("Same");
		storage.AddItem (b);

		QString error;
		const auto& items = ICalParser { *Proxy->GetFakeTagsManager () }.Parse (file, &error);
		// Data that is no calendar (once its folded lines are joined) gives a reason, and a
		// line named lies in the file.
		Check (ICal::Unfold (file).startsWith ("BEGIN:VCALENDAR\r\n") || (items.isEmpty () && !error.isEmpty ()));
		const auto lines = file.count ('\n') + 1;
		for (auto it = LineNumber.globalMatch (error); it.hasNext (); )
		{
			const auto line = it.next ().captured (1).toInt ();
			Check (line >= 1 && line <= lines);
		}
		QSet<QString> read;
		for (const auto& item : items)
		{
			Check (!item->GetID ().isEmpty ());
			Check (item->GetDeps ().isEmpty ());
			read << item->GetID ();
		}
		Check (read.size () == items.size ());

		MergeItems (storage, items, options);

		ids = Ids (storage);
		Check (QSet<QString> { ids.begin (), ids.end () }.size () == ids.size ());
		Check (ids.mid (0, 2) == QStringList { "{a}", "{b}" });
		Check (storage.GetItemAt (0)->GetDeps () == QStringList { "{b}" });
		Check (ids.size () <= 2 + items.size ());
	}

	TodoStorage reloaded { Context, Format };
	Check (Ids (reloaded) == ids);
	return 0;
}
