/*
 * Tests the to-do storage from both ends: through its methods and signals, and through the
 * settings file it keeps, which the tests read, damage and overwrite directly. Most signal and
 * ordering rules are written as short scripts whose complete log is compared with an expected one.
 * The remaining tests plant bad entries, bad counts or a size limit on files, and check that no
 * task is lost and what the file holds afterwards. The file is emptied before each data row, and a
 * storage is usually destroyed before the next one loads the same file.
 */
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <QtTest>
#include <QCoreApplication>
#include <QSettings>
#include <plugins/dravik/storage/todostorage.h>
#include <util/util/settingsformat.h>
#include <tests/support/childprocess.h>
#include <tests/support/messagerecorder.h>
#include "dravikfixture.h"

using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;
using Velnor::TestSupport::WarningRecorder;

namespace
{
	const QString Context = "Test";

	// Opens the storage's own file, so the format, scope and name here have to match what the
	// storage uses. A caller that changes values gets them written when its object is destroyed.
	std::unique_ptr<QSettings> OpenFile ()
	{
		return std::make_unique<QSettings> (Velnor::Util::GetIniSettingsFormat (), QSettings::UserScope,
				QCoreApplication::organizationName (),
				QCoreApplication::applicationName () + "_Dravik_" + Context);
	}

	/** Runs a script of storage operations and logs the storage's signals,
	 * warnings and the checks the script asks for. Items are named by title.
	 */
	class Script : public QObject
	{
		std::unique_ptr<TodoStorage> Storage_;
		// Maps the title given at "add" to the item's ID. Entries stay through a retitling,
		// removal or restart, so after "retitle A Z" later steps and log lines still say A.
		QHash<QString, QString> IDs_;
		QStringList Log_;
		WarningCollector Warnings_;
	public:
		Script ()
		{
			Start ();
		}

		QStringList Run (const QStringList& steps)
		{
			// Warnings are collected after each step, so they stand in the log behind the signals
			// of the step that caused them.
			for (const auto& step : steps)
			{
				// Words are split at single spaces, so titles in scripts must not contain any. A
				// missing word reads as an empty string, which lets "restart" go without
				// arguments.
				const auto& words = step.split (' ');
				Do (words.value (0), words.value (1), words.value (2));
				TakeWarnings ();
			}
			return Log_;
		}
	private:
		// Connects after the storage is built, so the log shows no signals from loading, only its
		// warnings.
		void Start ()
		{
			Storage_ = std::make_unique<TodoStorage> (Context);
			TakeWarnings ();
			const auto s = Storage_.get ();
			connect (s, &TodoStorage::itemAboutToBeAdded, this, [this] (int i) { Log ("aboutToAdd", i); });
			connect (s, &TodoStorage::itemAdded, this, [this] (int i) { Log ("added", i); });
			connect (s, &TodoStorage::itemUpdated, this, [this] (int i) { Log ("updated", i); });
			// The count is taken while the signal is being handled: "removed 1 of 3" followed by
			// "removalComplete 1 of 2" shows that the item is still held at the first signal and
			// gone at the second.
			connect (s, &TodoStorage::itemRemoved, this, [this] (int i) { Log ("removed", i, "of", Count ()); });
			connect (s, &TodoStorage::itemRemovalComplete, this,
					[this] (int i) { Log ("removalComplete", i, "of", Count ()); });
			connect (s, &TodoStorage::itemDepAboutToBeAdded, this,
					[this] (int i, int d) { Log ("depAboutToAdd", i, d); });
			connect (s, &TodoStorage::itemDepAdded, this, [this] (int i, int d) { Log ("depAdded", i, d); });
			connect (s, &TodoStorage::itemDepAboutToBeRemoved, this,
					[this] (int i, int d) { Log ("depAboutToRemove", i, d); });
			connect (s, &TodoStorage::itemDepRemoved, this, [this] (int i, int d) { Log ("depRemoved", i, d); });
			connect (s, &TodoStorage::itemDiffGenerated, this,
					[this] (const QString& id, const QVariantMap& diff)
					{
						// A QVariantMap keeps its keys sorted, so the names of changed fields come
						// in a fixed order.
						Log_ << QString { "diff %1 [%2]" }.arg (Name (id), diff.keys ().join (' '));
					});
		}

		void Log (const char *what, int a)
		{
			Log_ << QString { "%1 %2" }.arg (what).arg (a);
		}

		void Log (const char *what, int a, int b)
		{
			Log_ << QString { "%1 %2 %3" }.arg (what).arg (a).arg (b);
		}

		QString Count () const
		{
			return QString::number (Storage_->GetNumItems ());
		}

		void Log (const char *what, int a, const char *sep, const QString& b)
		{
			Log_ << QString { "%1 %2 %3 %4" }.arg (what).arg (a).arg (sep, b);
		}

		// Looks the title up by ID and falls back to the ID itself, so an unknown item still shows
		// in the log.
		QString Name (const QString& id) const
		{
			return IDs_.key (id, id);
		}

		QString Titles (const QList<TodoItem_ptr>& items) const
		{
			QStringList titles;
			for (const auto& item : items)
				titles << item->GetTitle ();
			return titles.join (' ');
		}

		void TakeWarnings ()
		{
			for (auto warning : Warnings_.Take ())
			{
				// IDs differ from run to run; putting titles in their place lets a warning be
				// compared with fixed text.
				for (auto i = IDs_.begin (); i != IDs_.end (); ++i)
					warning.replace (i.value (), i.key ());
				Log_ << "warning " + warning;
			}
		}

		// Carries out one step. Names that were never added are mostly passed on as they are,
		// which is how "nosuch" reaches the storage as an unknown ID; a "-" as the dependency
		// stands for an empty one.
		void Do (const QString& op, const QString& a, const QString& b)
		{
			if (op == "add")
			{
				const auto item = std::make_shared<TodoItem> ();
				item->SetTitle (a);
				IDs_ [a] = item->GetID ();
				Storage_->AddItem (item);
			}
			else if (op == "restart")
			{
				// The old storage must be gone before Start makes the new one; a plain assignment
				// would build the new one while the old one still exists.
				Storage_.reset ();
				Start ();
				Log_ << "loaded " + Titles (Storage_->GetAllItems ());
			}
			else if (op == "remove")
				Storage_->RemoveItem (IDs_.value (a, a));
			else if (op == "dep")
				Storage_->AddDependency (IDs_.value (a, a), b == "-" ? QString {} : IDs_.value (b, b));
			else if (op == "update")
				Storage_->UpdateItem (Storage_->GetItemByID (IDs_.value (a)));
			else if (op == "retitle")
			{
				// A clone of the stored item: the new title counts only once UpdateItem is called.
				const auto item = Storage_->GetItemByID (IDs_.value (a));
				item->SetTitle (b);
				Storage_->UpdateItem (item);
			}
			else if (op == "editclone")
				Storage_->GetItemAt (Storage_->FindItem (IDs_.value (a)))->SetTitle ("edited");
			else if (op == "items")
				Log_ << "items " + Titles (Storage_->GetAllItems ());
			else if (op == "deps")
			{
				QStringList names;
				for (const auto& id : Storage_->GetItemByID (IDs_.value (a))->GetDeps ())
					names << Name (id);
				Log_ << "deps " + a + ": " + names.join (' ');
			}
			else if (op == "mark")
				MarkFile ();
			else if (op == "file")
				LogFile ();
			else
				QFAIL (qPrintable ("unknown step " + op));
		}

		// Overwrites every entry of the file behind the storage's back.
		void MarkFile ()
		{
			// Since each entry now has the title "marker", a real title found later proves that
			// the storage wrote that entry again.
			TodoItem marker;
			marker.SetTitle ("marker");
			const auto file = OpenFile ();
			const auto size = file->value ("Items/List/size").toInt ();
			// Array entries are numbered from 1 on disk, so the item at index 0 is "Items/List/1".
			for (int i = 1; i <= size; ++i)
				file->setValue (QString { "Items/List/%1/Item" }.arg (i), marker.Serialize ());
		}

		void LogFile ()
		{
			const auto file = OpenFile ();
			QStringList entries { "size=" + file->value ("Items/List/size").toString () };
			// Walks as long as entries exist and not just up to the stored size, so entries left
			// behind past the end show as well. The log numbers them from 0 as the storage does.
			for (int i = 1; file->contains (QString { "Items/List/%1/Item" }.arg (i)); ++i)
			{
				const auto item = TodoItem::Deserialize (file->value (QString { "Items/List/%1/Item" }.arg (i)).toByteArray ());
				entries << QString { "%1=%2" }.arg (i - 1).arg (item ? item->GetTitle () : "?");
			}
			Log_ << "file " + entries.join (' ');
		}
	};
}

class TodoStorageTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ProxyGuard> Proxy_;
private slots:
	void initTestCase ();
	void init ();
	void cleanup ();
	void script_data ();
	void script ();
	void unreadableEntriesAreKept_data ();
	void unreadableEntriesAreKept ();
	void hugeStoredSize ();
	void damagedCountHidesNothing_data ();
	void damagedCountHidesNothing ();
	void fullDiskKeepsTheStore ();
	void reads ();
};

void TodoStorageTest::initTestCase ()
{
	SetApplicationNames ();
}

void TodoStorageTest::init ()
{
	// Emptied before a test makes a storage, which would otherwise load the tasks of the row
	// before.
	OpenFile ()->clear ();
	Proxy_ = std::make_unique<ProxyGuard> ();
}

void TodoStorageTest::cleanup ()
{
	Proxy_.reset ();
}

// A log lists the signals in the order sent, with indexes from 0. The dependency signals carry the
// item's index and then the position in its dependency list.
void TodoStorageTest::script_data ()
{
	QTest::addColumn<QStringList> ("steps");
	QTest::addColumn<QStringList> ("log");

	QTest::newRow ("three items survive a restart")
			<< QStringList { "add A", "add B", "add C", "restart" }
			<< QStringList { "aboutToAdd 0", "added 0", "aboutToAdd 1", "added 1", "aboutToAdd 2", "added 2",
					"loaded A B C" };
	// Removing B moves C up to index 1 and stores size 2. Entry 0 is not written again and the old
	// third entry stays as a leftover, so the file reads marker, C, marker and the restart loads
	// the first two.
	QTest::newRow ("removing the middle one of three")
			<< QStringList { "add A", "add B", "add C", "restart", "mark", "remove B", "file", "restart" }
			<< QStringList { "aboutToAdd 0", "added 0", "aboutToAdd 1", "added 1", "aboutToAdd 2", "added 2",
					"loaded A B C",
					"removed 1 of 3", "removalComplete 1 of 2",
					"file size=2 0=marker 1=C 2=marker",
					"loaded marker C" };
	// The removed entry is still in the file, but it lies past the new size of 1 and is not
	// loaded.
	QTest::newRow ("removing the last one changes only the size")
			<< QStringList { "add A", "add B", "mark", "remove B", "file" }
			<< QStringList { "aboutToAdd 0", "added 0", "aboutToAdd 1", "added 1",
					"removed 1 of 2", "removalComplete 1 of 1",
					"file size=1 0=marker 1=marker" };
	// A and B lose their dependency on C, with the full set of signals for each, while C is still
	// in the storage; a listener never sees a removed item that these two still name.
	QTest::newRow ("dependants are updated before the removal")
			<< QStringList { "add A", "add B", "add C", "dep A C", "dep B C", "remove C", "deps A", "restart", "deps B" }
			<< QStringList { "aboutToAdd 0", "added 0", "aboutToAdd 1", "added 1", "aboutToAdd 2", "added 2",
					"diff A [Deps]", "depAboutToAdd 0 0", "depAdded 0 0", "updated 0",
					"diff B [Deps]", "depAboutToAdd 1 0", "depAdded 1 0", "updated 1",
					"diff A [Deps]", "depAboutToRemove 0 0", "depRemoved 0 0", "updated 0",
					"diff B [Deps]", "depAboutToRemove 1 0", "depRemoved 1 0", "updated 1",
					"removed 2 of 3", "removalComplete 2 of 2",
					"deps A: ", "loaded A B", "deps B: " };
	// A's list grows to B, B, A, self-reference included. Removing B takes out position 0 alone,
	// so B, A is left and survives the restart.
	QTest::newRow ("the second occurrence is kept")
			<< QStringList { "add A", "add B", "dep A B", "dep A B", "dep A A", "remove B", "restart", "deps A" }
			<< QStringList { "aboutToAdd 0", "added 0", "aboutToAdd 1", "added 1",
					"diff A [Deps]", "depAboutToAdd 0 0", "depAdded 0 0", "updated 0",
					"diff A [Deps]", "depAboutToAdd 0 1", "depAdded 0 1", "updated 0",
					"diff A [Deps]", "depAboutToAdd 0 2", "depAdded 0 2", "updated 0",
					"diff A [Deps]", "depAboutToRemove 0 0", "depRemoved 0 0", "updated 0",
					"removed 1 of 2", "removalComplete 1 of 1",
					"loaded A", "deps A: B A" };
	QTest::newRow ("a dependency added twice")
			<< QStringList { "add A", "add B", "dep A B", "dep A B", "restart", "deps A" }
			<< QStringList { "aboutToAdd 0", "added 0", "aboutToAdd 1", "added 1",
					"diff A [Deps]", "depAboutToAdd 0 0", "depAdded 0 0", "updated 0",
					"diff A [Deps]", "depAboutToAdd 0 1", "depAdded 0 1", "updated 0",
					"loaded A B", "deps A: B B" };
	QTest::newRow ("an empty dependency id or an unknown item")
			<< QStringList { "add A", "dep A -", "dep nosuch A", "deps A" }
			<< QStringList { "aboutToAdd 0", "added 0",
					"warning cannot add an empty dep ID",
					"warning cannot find item \"nosuch\"",
					"deps A: " };
	// "editclone" changes a clone and drops it, so A keeps its title even after a restart.
	// "retitle" hands its clone back through UpdateItem and the new title is saved.
	QTest::newRow ("a changed clone changes nothing until updated")
			<< QStringList { "add A", "editclone A", "items", "restart", "retitle A Z", "items", "restart" }
			<< QStringList { "aboutToAdd 0", "added 0", "items A", "loaded A",
					"diff A [Title]", "updated 0", "items Z", "loaded Z" };
	// An update without a change is still announced, with an empty diff.
	QTest::newRow ("an unchanged update")
			<< QStringList { "add A", "add B", "update B" }
			<< QStringList { "aboutToAdd 0", "added 0", "aboutToAdd 1", "added 1", "diff B []", "updated 1" };
	// Neither step leaves a signal or a warning, unlike adding a dependency to an unknown item.
	QTest::newRow ("unknown ids are ignored")
			<< QStringList { "add A", "remove nosuch", "update nosuch", "items" }
			<< QStringList { "aboutToAdd 0", "added 0", "items A" };
}

void TodoStorageTest::script ()
{
	QFETCH (QStringList, steps);
	QFETCH (QStringList, log);

	Script script;
	const auto& actual = script.Run (steps);
	// QCOMPARE reports only the first difference between two lists, so the whole log is printed to
	// compare or copy.
	if (actual != log)
		qWarning () << "log:" << actual;
	QCOMPARE (actual, log);
}

namespace
{
	// Gives an item's stored form without a storage. The optional pointer receives the new item's
	// ID, for tests that check which item was loaded.
	QByteArray ItemBytes (const QString& title, QString *id = nullptr)
	{
		TodoItem item;
		item.SetTitle (title);
		if (id)
			*id = item.GetID ();
		return item.Serialize ();
	}

	// Every key of every entry of the stored list, as "<entry>/<key>=<value>".
	QStringList Entries ()
	{
		const auto file = OpenFile ();
		file->beginGroup ("Items/List");
		QStringList result { "size=" + file->value ("size").toString () };
		// Stops at the stored size and numbers entries from 1 as on disk, unlike LogFile, which
		// goes on into leftovers and counts from 0.
		for (int i = 1; i <= file->value ("size").toInt (); ++i)
		{
			file->beginGroup (QString::number (i));
			for (const auto& key : file->allKeys ())
			{
				const auto& bytes = file->value (key).toByteArray ();
				// Shows a title where the item can be read and the raw bytes in hex otherwise, so
				// an unreadable entry is compared byte for byte.
				const auto item = key == "Item" ? TodoItem::Deserialize (bytes, nullptr) : TodoItem_ptr {};
				result << QString { "%1/%2=%3" }.arg (i).arg (key, item ? item->GetTitle () : QString::fromLatin1 (bytes.toHex ()));
			}
			file->endGroup ();
		}
		return result;
	}

	QStringList Titles (const TodoStorage& storage)
	{
		QStringList result;
		for (const auto& item : storage.GetAllItems ())
			result << item->GetTitle ();
		return result;
	}
}

// An entry that cannot be read (damaged, or written by a newer version with more keys)
// stays on disk as it is, after the readable ones, through every later rewrite.
void TodoStorageTest::unreadableEntriesAreKept_data ()
{
	QTest::addColumn<QByteArray> ("unreadable");
	QTest::addColumn<QString> ("reason");

	auto cut = ItemBytes ("B");
	cut.chop (5);
	auto newer = ItemBytes ("B");
	// The first byte carries the record's version, as the reason expected for this row tells; the
	// rest stays a valid record.
	newer [0] = 2;
	QTest::newRow ("a damaged record") << cut << "1 (short or corrupt record, status 1)";
	QTest::newRow ("a record of a newer version") << newer << "1 (unknown version 2)";
}

// Loads a file with an unreadable entry between two good ones, then follows that entry through an
// update, an addition, a removal and three loads.
void TodoStorageTest::unreadableEntriesAreKept ()
{
	QFETCH (QByteArray, unreadable);
	QFETCH (QString, reason);

	QString idA, idC;
	{
		const auto file = OpenFile ();
		file->beginGroup ("Items");
		file->beginWriteArray ("List", 3);
		file->setArrayIndex (0);
		file->setValue ("Item", ItemBytes ("A", &idA));
		file->setArrayIndex (1);
		file->setValue ("Item", unreadable);
		// A second key beside "Item" shows that the whole entry is carried along and not just the
		// item's bytes.
		file->setValue ("Extra", "kept");
		file->setArrayIndex (2);
		file->setValue ("Item", ItemBytes ("C", &idC));
		file->endArray ();
		file->endGroup ();
	}
	const auto& hex = QString::fromLatin1 (unreadable.toHex ());
	// The entry was written as number 2 and is expected as number 3, because A and C move in front
	// of it.
	const auto& kept = QStringList { "3/Extra=" + QString::fromLatin1 (QByteArray { "kept" }.toHex ()), "3/Item=" + hex };
	const auto& warning = "keeping the entries that cannot be read as they are: " + reason;

	{
		WarningCollector warnings;
		TodoStorage storage { Context };
		QCOMPARE (Titles (storage), (QStringList { "A", "C" }));
		// C was third in the file but has index 1 here: the unreadable entry takes no place in the
		// storage's numbering.
		QCOMPARE (storage.GetItemAt (1)->GetID (), idC);
		QCOMPARE (warnings.Take (), QStringList { warning });
		// The file has its new order after loading alone, before a task is changed.
		QCOMPARE (Entries (), (QStringList { "size=3", "1/Item=A", "2/Item=C" } + kept));

		const auto first = storage.GetItemAt (0);
		first->SetTitle ("A2");
		storage.UpdateItem (first);
	}

	{
		WarningCollector warnings;
		TodoStorage storage { Context };
		QCOMPARE (Titles (storage), (QStringList { "A2", "C" }));
		// The entry is reported again at the next load, as it is still in the file.
		QCOMPARE (warnings.Take ().size (), 1);

		const auto added = std::make_shared<TodoItem> ();
		added->SetTitle ("D");
		storage.AddItem (added);
		// D gets number 3, directly after the readable tasks, and the unreadable entry moves on to
		// 4 with both its keys.
		QCOMPARE (Entries (), (QStringList { "size=4", "1/Item=A2", "2/Item=C", "3/Item=D",
				"4/Extra=" + QString::fromLatin1 (QByteArray { "kept" }.toHex ()), "4/Item=" + hex }));

		storage.RemoveItem (idC);
		// Without C, D moves to 2 and the unreadable entry back to 3, with no number 4 counted in
		// the size.
		QCOMPARE (Entries (), (QStringList { "size=3", "1/Item=A2", "2/Item=D" } + kept));
	}

	TodoStorage storage { Context };
	QCOMPARE (Titles (storage), (QStringList { "A2", "D" }));
	QCOMPARE (Entries (), (QStringList { "size=3", "1/Item=A2", "2/Item=D" } + kept));
}

namespace
{
	// Global because Qt's message handler is a plain function that cannot carry state of its own.
	int WarningsSeen = 0;

	// A walk over every announced index would warn without end.
	void StopAfterTenWarnings (QtMsgType type, const QMessageLogContext&, const QString& msg)
	{
		// Other message types do not count, since the right side runs only for a warning. The
		// eleventh warning ends the process.
		if (type == QtWarningMsg && ++WarningsSeen > 10)
		{
			std::fprintf (stderr, "the load walks past the entries, still warning: %s\n", qPrintable (msg));
			// Leaves at once, without destructors. The handler is called from deep within the load
			// and has no other way to stop a walk over some two billion indexes.
			std::_Exit (1);
		}
	}
}

// A huge stored size walks only the entries the store holds.
void TodoStorageTest::hugeStoredSize ()
{
	{
		const auto file = OpenFile ();
		file->setValue ("Items/List/1/Item", ItemBytes ("A"));
		file->setValue ("Items/List/2/Item", ItemBytes ("B"));
		// The largest 32-bit int, so code that adds one to it for the numbering from 1 would
		// overflow as well.
		file->setValue ("Items/List/size", 2147483647);
	}

	WarningsSeen = 0;
	// In place for the load alone; the former handler is back before the comparisons, so QtTest
	// reports them as usual.
	const auto previous = qInstallMessageHandler (StopAfterTenWarnings);
	TodoStorage storage { Context };
	qInstallMessageHandler (previous);

	QCOMPARE (Titles (storage), (QStringList { "A", "B" }));
	// Loading also puts the stored size right, from 2147483647 to 2.
	QCOMPARE (Entries (), (QStringList { "size=2", "1/Item=A", "2/Item=B" }));
}

// A stored count that is not a count reads every numbered entry present; the store is
// written anew in order, so that the next task goes after them and overwrites none.
void TodoStorageTest::damagedCountHidesNothing_data ()
{
	QTest::addColumn<QString> ("size");
	QTest::addColumn<QList<int>> ("entries");

	const QList<int> three { 1, 2, 3 };
	QTest::newRow ("not a number") << "abc" << three;
	QTest::newRow ("negative") << "-1" << three;
	QTest::newRow ("empty") << "" << three;
	// A null string means that no size is written at all, whereas the row above writes an empty
	// one.
	QTest::newRow ("missing") << QString {} << three;
	// Entries 2, 5 and 9 must all be found across the gaps and end up as 1, 2 and 3.
	QTest::newRow ("not a number, gaps") << "abc" << QList<int> { 2, 5, 9 };
}

void TodoStorageTest::damagedCountHidesNothing ()
{
	QFETCH (QString, size);
	QFETCH (QList<int>, entries);

	QStringList titles;
	{
		const auto file = OpenFile ();
		for (const auto entry : entries)
		{
			// The title holds the entry's original number, so the expected order can be read off
			// the titles.
			titles << QString { "T%1" }.arg (entry);
			file->setValue (QString { "Items/List/%1/Item" }.arg (entry), ItemBytes (titles.last ()));
		}
		if (!size.isNull ())
			file->setValue ("Items/List/size", size);
	}

	// What the file must hold after one more task: for entries 2, 5 and 9 that is size=4, then T2,
	// T5, T9 and "new" under 1 to 4.
	QStringList inOrder { "size=" + QString::number (titles.size () + 1) };
	for (int i = 0; i < titles.size (); ++i)
		inOrder << QString { "%1/Item=%2" }.arg (i + 1).arg (titles.at (i));
	inOrder << QString { "%1/Item=new" }.arg (titles.size () + 1);

	{
		WarningRecorder warnings;
		TodoStorage storage { Context };
		QCOMPARE (Titles (storage), titles);
		QCOMPARE (warnings.Containing ("is not a count").size (), 1);
		// Together with the line above, this shows that the bad count is the one thing warned
		// about.
		QCOMPARE (warnings.Warnings ().size (), 1);

		const auto added = std::make_shared<TodoItem> ();
		added->SetTitle ("new");
		storage.AddItem (added);
		QCOMPARE (Entries (), inOrder);
	}

	WarningRecorder warnings;
	TodoStorage storage { Context };
	QCOMPARE (Titles (storage), titles + QStringList { "new" });
	// The count was mended by the first storage, so the second load has nothing to report.
	QCOMPARE (warnings.Warnings (), QStringList {});
}

// The to-do store is kept whole when a new task does not fit on the disk.
void TodoStorageTest::fullDiskKeepsTheStore ()
{
	{
		TodoStorage storage { Context };
		for (const auto& title : { "A", "B", "C" })
		{
			const auto item = std::make_shared<TodoItem> ();
			item->SetTitle (title);
			storage.AddItem (item);
		}
	}
	const auto& path = OpenFile ()->fileName ();
	QFile file { path };
	QVERIFY (file.open (QIODevice::ReadOnly));
	// The raw bytes are kept, so the comparison at the end also notices a change that would still
	// load as the same three tasks.
	const auto& before = file.readAll ();
	file.close ();

	QTemporaryDir dir;
	const auto& errPath = dir.filePath ("stderr");
	// The limit leaves room for 100 more bytes, while the new title alone has 5000 letters, so the
	// enlarged store cannot be written. The lambda's result comes back as the count checked below,
	// and the warnings land in the file at errPath.
	const auto result = Velnor::RunWithFileSizeLimit (before.size () + 100, errPath, []
			{
				TodoStorage storage { Context };
				const auto item = std::make_shared<TodoItem> ();
				item->SetTitle (QString { 5000, 'x' });
				storage.AddItem (item);
				return storage.GetNumItems ();
			});
	// Three saved tasks and the new one: a failed write does not take the task out of the running
	// storage.
	QCOMPARE (result, 4);

	QVERIFY (file.open (QIODevice::ReadOnly));
	// Not a byte of the file has changed, so the tasks saved earlier remain although the new one
	// did not fit.
	QCOMPARE (file.readAll (), before);
	QFile err { errPath };
	QVERIFY (err.open (QIODevice::ReadOnly));
	const auto& warnings = err.readAll ();
	QVERIFY2 (warnings.contains ("the settings store could not be written completely, it is kept as it was: \"" +
			path.toUtf8 () + '"'), warnings.constData ());
}

void TodoStorageTest::reads ()
{
	TodoStorage storage { Context };
	QVERIFY (!storage.GetItemByID ("nosuch"));
	{
		WarningCollector warnings;
		// An index is checked at both ends: 0 is already too large for an empty storage, and -1 is
		// too small. Both give a null item and a warning.
		QVERIFY (!storage.GetItemAt (0));
		QVERIFY (!storage.GetItemAt (-1));
		QCOMPARE (warnings.Take (), (QStringList { "index out of range 0 0", "index out of range -1 0" }));
	}

	const auto item = std::make_shared<TodoItem> ();
	storage.AddItem (item);
	QCOMPARE (storage.GetNumItems (), 1);
	QCOMPARE (storage.FindItem (item->GetID ()), 0);
	// Compares pointers: the storage hands out clones, here and from GetAllItems, so changing a
	// returned item cannot alter the stored one.
	QVERIFY (storage.GetItemAt (0) != item);
	QVERIFY (storage.GetAllItems ().first () != item);
	// A clone keeps the ID, which is what lets UpdateItem find the stored item that belongs to it.
	QCOMPARE (storage.GetItemByID (item->GetID ())->GetID (), item->GetID ());
}

// No widget is used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN (TodoStorageTest)
#include "todostoragetest.moc"
