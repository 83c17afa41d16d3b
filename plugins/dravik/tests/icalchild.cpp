// Runs the iCalendar writer, reader or export in a process of its own, so
// that a test can give it a time zone or a file size limit:
//   generate <base64 record>...   the file of the tasks, on standard output
//   parse <file>                  a description of each task read, a line each
//   export <file> <limit> <count> exports <count> tasks from the to-do tab
//                                 with the file size limited to <limit> bytes;
//                                 prints every notification that reached the
//                                 consumer as "<priority> <header>: <text>"
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <plugins/dravik/ical/icalgenerator.h>
#include <plugins/dravik/ical/icalparser.h>
#include <plugins/dravik/storage/todostorage.h>
#include <tests/support/core/faketagsmanager.h>
#include "dravikfixture.h"
#include "icaltestkit.h"
#include "tabharness.h"

using namespace Velnor;
using namespace Velnor::Dravik;

namespace
{
	void Write (const QByteArray& data)
	{
		QFile out;
		out.open (stdout, QIODevice::WriteOnly);
		out.write (data);
	}

	int Generate (const QStringList& records, const ITagsManager& tags)
	{
		QList<TodoItem_ptr> items;
		for (const auto& record : records)
			items << TodoItem::Deserialize (QByteArray::fromBase64 (record.toLatin1 ()));
		Write (GenerateICal (items, tags));
		return 0;
	}

	int Parse (const QString& path, ITagsManager& tags)
	{
		QFile file { path };
		if (!file.open (QIODevice::ReadOnly))
			return 2;
		const auto& items = ICalParser { tags }.Parse (file.readAll ());
		Write (Test::DescribeItems (items, tags).join ('\n').toUtf8 () + '\n');
		return 0;
	}

	int Export (const QString& path, rlim_t limit, int count, const Test::ProxyGuard& guard)
	{
		Test::TabHarness harness { guard.Proxy_ };
		for (int i = 0; i < count; ++i)
		{
			const auto item = std::make_shared<TodoItem> ();
			item->SetTitle (QString { 100, 'a' + i % 26 });
			harness.Storage ()->AddItem (item);
		}

		std::signal (SIGXFSZ, SIG_IGN);
		const rlimit rl { limit, limit };
		if (setrlimit (RLIMIT_FSIZE, &rl))
			return 3;

		Test::AnswerFileDialog (path);
		if (!harness.Trigger ("Export"))
			return 4;

		const auto& fromTab = harness.TakeFromTab ();
		const auto& delivered = harness.TakeDelivered ();
		if (fromTab != delivered)
			return 5;
		Write (delivered.join ('\n').toUtf8 () + '\n');
		return 0;
	}
}

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	Test::SetApplicationNames ();
	const Test::ProxyGuard guard;
	auto& tags = *guard.Tags ();

	const auto& args = app.arguments ().mid (1);
	const auto& command = args.value (0);
	if (command == "generate")
		return Generate (args.mid (1), tags);
	if (command == "parse" && args.size () == 2)
		return Parse (args.at (1), tags);
	if (command == "export" && args.size () == 4)
		return Export (args.at (1), args.at (2).toULongLong (), args.at (3).toInt (), guard);
	return 1;
}
