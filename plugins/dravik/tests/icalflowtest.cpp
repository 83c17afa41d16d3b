/*
 * Drives iCalendar import and export end to end and compares the resulting storage, notifications,
 * logged warnings and files with exact expectations. A typical test fills the storage, writes a
 * file into a temporary folder, arms an answer for the coming dialog and then triggers the tab's
 * action or calls the import directly. The arming has to come first, because the import runs its
 * dialogs inside the call and returns only when they are closed. Where two dialogs follow each
 * other, the second answer is armed from the callback of the first. The storage is flattened to
 * strings, so one comparison covers contents and order.
 */
#include <QtTest>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <plugins/dravik/ical/icalexport.h>
#include <plugins/dravik/ical/icalgenerator.h>
#include <plugins/dravik/ical/icalimport.h>
#include <plugins/dravik/ical/itemsmergedialog.h>
#include <plugins/dravik/ical/itemsmerger.h>
#include <plugins/dravik/storage/todostorage.h>
#include <plugins/dravik/tab/todotab.h>
#include <tests/support/modalanswerer.h>
#include "dravikfixture.h"
#include "icaltestkit.h"
#include "tabharness.h"

using namespace Velnor;
using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;

namespace
{
	TodoItem_ptr MakeItem (const QString& id, const QString& title, int percentage, const QStringList& deps = {})
	{
		const auto item = std::make_shared<TodoItem> (id);
		item->SetTitle (title);
		item->SetPercentage (percentage);
		item->SetDeps (deps);
		// A fixed time lets sameFileTwice check that exactly 14:07:09 on 5 March 2024 comes back
		// from the file.
		item->SetCreated ({ { 2024, 3, 5 }, { 14, 7, 9 } });
		return item;
	}

	// Gives one string per item in storage order, such as "{a} Alpha 10 [{c}]" for an item at 10
	// percent that depends on {c}. Comments, tags and dates are left out, so a test that cares
	// about them has to compare them itself.
	QStringList Describe (const TodoStorage& storage)
	{
		QStringList result;
		for (const auto& item : storage.GetAllItems ())
			result << QString ("%1 %2 %3 [%4]")
					.arg (item->GetID (), item->GetTitle ())
					.arg (item->GetPercentage ())
					.arg (item->GetDeps ().join (','));
		return result;
	}


	/** Answers the merge dialog: the choices, then OK or Cancel.
	 */
	void AnswerMergeDialog (bool current, bool distinct, bool accept, int *shownCount = nullptr,
			QString *readError = nullptr)
	{
		// The arguments are captured by value because the handler runs after this function has
		// returned. The two pointers are copied as pointers, so their targets must live until the
		// dialog has been answered.
		TestSupport::AnswerNextModal ([=] (QWidget *modal)
				{
					const auto dialog = qobject_cast<ItemsMergeDialog*> (modal);
					// Some other modal is closed rather than left open, as the action under test
					// would otherwise wait in it; the outputs then keep their old values.
					if (!dialog)
					{
						modal->close ();
						return;
					}
					// The count is the third word of the label: "There are 3 items to import"
					// split at spaces has "3" at index 2.
					if (shownCount)
						*shownCount = dialog->findChild<QLabel*> ("TextLabel_")->text ().section (' ', 2, 2).toInt ();
					if (readError)
					{
						// A hidden label yields an empty string, which also overwrites text left
						// from an earlier dialog. Visibility is asked relative to the dialog, so
						// it does not depend on the dialog being on screen.
						const auto label = dialog->findChild<QLabel*> ("ReadErrorLabel_");
						*readError = label && label->isVisibleTo (dialog) ? label->text () : QString {};
					}
					// Only the choices that differ from the dialog's initial state are clicked.
					// False relies on the defaults, imported items and merging, which
					// mergeDialogForm checks.
					if (current)
						dialog->findChild<QRadioButton*> ("PrioCurrent_")->click ();
					if (distinct)
						dialog->findChild<QRadioButton*> ("TitleDistinct_")->click ();
					// The button comes last, since clicking it ends the dialog; the label texts
					// and choices have to be dealt with before.
					const auto box = dialog->findChild<QDialogButtonBox*> ("buttonBox");
					box->button (accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click ();
				});
	}

	/** Notes whether any modal dialog shows up, and closes it.
	 */
	QPointer<QTimer> WatchForModal (bool& shown)
	{
		// The flag is captured by reference and must outlive the timer. The caller gets the timer
		// back to delete it when no dialog came, and the QPointer turns null if the timer is gone
		// already.
		return TestSupport::AnswerNextModal ([&shown] (QWidget *modal)
				{
					shown = true;
					modal->close ();
				});
	}
}

// Each test function, and each data row, gets its own guard, harness and temporary folder from
// init. Storage_ is a plain pointer obtained from the harness, so it must not be used once cleanup
// has reset Harness_.
class ICalFlowTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ProxyGuard> Guard_;
	std::unique_ptr<TabHarness> Harness_;
	TodoStorage *Storage_ = nullptr;
	std::unique_ptr<QTemporaryDir> Dir_;

	void Fill (const QList<TodoItem_ptr>& items)
	{
		for (const auto& item : items)
			Storage_->AddItem (item);
	}

	/** What the tab emitted, checked against what reached the consumer.
	 */
	QStringList Notifications () const
	{
		// If the two sides differ, the result is a list of four strings showing both. It cannot
		// equal the lists of none or one that the tests expect, so the comparison fails and prints
		// what went wrong.
		const auto& fromTab = Harness_->TakeFromTab ();
		const auto& delivered = Harness_->TakeDelivered ();
		if (fromTab != delivered)
			return { "the tab emitted", fromTab.join (", "), "the consumer got", delivered.join (", ") };
		return delivered;
	}
private slots:
	void initTestCase ()
	{
		// Runs once ahead of the first init, so the names are set before any harness is built.
		SetApplicationNames ();
	}

	void init ()
	{
		// The guard comes first because the harness is built on its proxy.
		Guard_ = std::make_unique<ProxyGuard> ();
		Harness_ = std::make_unique<TabHarness> (Guard_->Proxy_);
		Storage_ = Harness_->Storage ();
		// Tests compare the complete list of items, so anything the storage already holds has to
		// go.
		for (const auto& item : Storage_->GetAllItems ())
			Storage_->RemoveItem (item->GetID ());
		Dir_ = std::make_unique<QTemporaryDir> ();
	}

	void cleanup ()
	{
		// The harness goes before the guard whose proxy it was given, and the folder with its
		// files goes last.
		Harness_.reset ();
		Guard_.reset ();
		Dir_.reset ();
	}

	void mergeDialogForm ();
	// Qt Test calls the slot ending in _data first, then runs the slot of the same name without
	// the suffix once per row, with init and cleanup around each run.
	void merge_data ();
	void merge ();
	void sameFileTwice ();
	void foreignIdRoundTrip ();
	void newTagsOnceAgreed_data ();
	void newTagsOnceAgreed ();
	void mergeAddsAnIdOnce ();
	void importEndsSilently ();
	void importOfNothingSaysWhy_data ();
	void importOfNothingSaysWhy ();
	void partlyReadImportSaysWhereItStopped ();
	void exportNotifies_data ();
	void exportNotifies ();
	void failedWriteKeepsFile ();
};

// Checks the dialog without showing it. The object names matter beyond looks: AnswerMergeDialog
// finds the labels, radio buttons and button box by them.
void ICalFlowTest::mergeDialogForm ()
{
	ItemsMergeDialog dialog { 3 };
	QCOMPARE (dialog.objectName (), "ItemsMergeDialog");
	QCOMPARE (dialog.size (), QSize (296, 215));
	QCOMPARE (dialog.windowTitle (), "Merge tasks");
	QCOMPARE (dialog.layout ()->objectName (), "verticalLayout_3");

	QStringList order;
	// Each entry is expected to be a widget placed directly in the layout; a spacer or nested
	// layout has no widget, and the name lookup would then go through a null pointer.
	for (int i = 0; i < dialog.layout ()->count (); ++i)
		order << dialog.layout ()->itemAt (i)->widget ()->objectName ();
	QCOMPARE (order, (QStringList { "TextLabel_", "ReadErrorLabel_", "PriorityBox_", "SameTitleBox_", "buttonBox" }));
	// Shown only when reading stopped early.
	QVERIFY (!dialog.findChild<QLabel*> ("ReadErrorLabel_")->isVisibleTo (&dialog));
	QCOMPARE (dialog.findChild<QLabel*> ("TextLabel_")->text (),
			"There are 3 items to import. How would you like to merge similar tasks?");
	QCOMPARE (dialog.findChild<QGroupBox*> ("PriorityBox_")->title (), "Priority");
	QCOMPARE (dialog.findChild<QGroupBox*> ("SameTitleBox_")->title (), "Same title");

	const auto radio = [&] (const char *name) { return dialog.findChild<QRadioButton*> (name); };
	QCOMPARE (radio ("PrioImport_")->text (), "Imported items");
	QCOMPARE (radio ("PrioCurrent_")->text (), "Current items");
	QCOMPARE (radio ("TitleMerge_")->text (), "Merge");
	QCOMPARE (radio ("TitleDistinct_")->text (), "Leave distinct");
	QCOMPARE (dialog.GetPriority (), MergeOptions::Imported);
	QCOMPARE (dialog.GetSameTitleAction (), MergeOptions::Merge);

	radio ("PrioCurrent_")->click ();
	radio ("TitleDistinct_")->click ();
	// Choosing one button has to clear its neighbour in the same box.
	QVERIFY (!radio ("PrioImport_")->isChecked ());
	QVERIFY (!radio ("TitleMerge_")->isChecked ());
	QCOMPARE (dialog.GetPriority (), MergeOptions::Current);
	QCOMPARE (dialog.GetSameTitleAction (), MergeOptions::LeaveDistinct);
	// Going back to the imported items must leave the title choice alone, which shows that the two
	// boxes do not share one exclusive group.
	radio ("PrioImport_")->click ();
	QCOMPARE (dialog.GetPriority (), MergeOptions::Imported);
	QCOMPARE (dialog.GetSameTitleAction (), MergeOptions::LeaveDistinct);

	const auto box = dialog.findChild<QDialogButtonBox*> ("buttonBox");
	QCOMPARE (box->orientation (), Qt::Horizontal);
	QCOMPARE (box->standardButtons (), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

void ICalFlowTest::merge_data ()
{
	QTest::addColumn<bool> ("current");
	QTest::addColumn<bool> ("distinct");
	QTest::addColumn<bool> ("accept");
	QTest::addColumn<QStringList> ("expected");

	const QString a = "{a} Alpha 10 [{c}]";
	// The imported {a} has no dependencies, yet [{c}] is expected to stay: the import replaces
	// title and percentage but keeps the dependencies already there.
	const QString aNew = "{a} Alpha new 50 [{c}]";
	const QString b = "{b} Beta 20 []";
	const QString c = "{c} Gamma 30 []";
	// {x} has the title of {b} under another id, so this item alone makes the same title choice
	// matter.
	const QString x = "{x} Beta 70 []";
	const QString d = "{d} Delta 90 []";

	// With merging, {x} is not added. Its 70 percent goes to {b} when imported items win, and is
	// dropped when current items win. Left distinct, it is added under its own id, ahead of {d} as
	// in the file.
	QTest::newRow ("imported items, merge") << false << false << true << QStringList { aNew, "{b} Beta 70 []", c, d };
	QTest::newRow ("imported items, leave distinct") << false << true << true << QStringList { aNew, b, c, x, d };
	QTest::newRow ("current items, merge") << true << false << true << QStringList { a, b, c, d };
	QTest::newRow ("current items, leave distinct") << true << true << true << QStringList { a, b, c, x, d };
	// The storage has to stay as it was filled, whichever choices were made before cancelling.
	QTest::newRow ("cancel") << false << false << false << QStringList { a, b, c };
}

void ICalFlowTest::merge ()
{
	QFETCH (bool, current);
	QFETCH (bool, distinct);
	QFETCH (bool, accept);
	QFETCH (QStringList, expected);

	Fill ({ MakeItem ("{a}", "Alpha", 10, { "{c}" }), MakeItem ("{b}", "Beta", 20), MakeItem ("{c}", "Gamma", 30) });
	const auto& path = WriteFile (Dir_->filePath ("import.ics"), GenerateICal ({
				MakeItem ("{a}", "Alpha new", 50),
				MakeItem ("{x}", "Beta", 70),
				MakeItem ("{d}", "Delta", 90)
			}, *Guard_->Tags ()));

	int shownCount = 0;
	// The merge answer is armed only once the file dialog has been handled, since an answer takes
	// the next modal that appears.
	AnswerFileDialog (path, [&] { AnswerMergeDialog (current, distinct, accept, &shownCount); });
	QVERIFY (Harness_->Trigger ("Import"));
	// Holds for the cancelled row too, because the count is read before the button is clicked.
	QCOMPARE (shownCount, 3);
	QCOMPARE (Describe (*Storage_), expected);
	// Neither an accepted nor a cancelled import is expected to send a notification.
	QCOMPARE (Notifications (), QStringList {});

	// What was written is what another storage over the file reads.
	QCOMPARE (Describe (TodoStorage { "Default" }), expected);
}

void ICalFlowTest::newTagsOnceAgreed_data ()
{
	QTest::addColumn<bool> ("accept");

	QTest::newRow ("accepted") << true;
	QTest::newRow ("cancelled") << false;
}

// Tag names the file brings become tags only when the import goes ahead.
void ICalFlowTest::newTagsOnceAgreed ()
{
	QFETCH (bool, accept);

	const auto tags = Guard_->Tags ();
	const auto known = tags->GetID ("known");
	// A second manager plays the program that wrote the file. Its ids mean nothing to the
	// receiving one, so the tags can only be matched by name.
	TestSupport::FakeTagsManager elsewhere;
	const auto item = MakeItem ("{a}", "Alpha", 10);
	item->SetTagIDs ({ elsewhere.GetID ("known"), elsewhere.GetID ("fresh") });
	const auto& path = WriteFile (Dir_->filePath ("fresh.ics"), GenerateICal ({ item }, elsewhere));

	AnswerMergeDialog (false, false, accept);
	ImportICalFile (*Storage_, *tags, path, nullptr);

	// The flag doubles as the expected answer: the new name is listed exactly when the dialog was
	// accepted. This is checked before GetID is asked for that name below.
	QCOMPARE (tags->GetAllTags ().contains ("fresh"), accept);
	if (accept)
		QCOMPARE (Storage_->GetItemByID ("{a}")->GetTagIDs (), (QStringList { known, tags->GetID ("fresh") }));
	else
		QVERIFY (Storage_->GetAllItems ().isEmpty ());
}

// Imports a file, changes the storage, then imports the same file again. Items are matched by id,
// so the second run must update the three items and add none.
void ICalFlowTest::sameFileTwice ()
{
	QList<TodoItem_ptr> items;
	for (int i = 0; i < 3; ++i)
	{
		const auto item = MakeItem (QUuid::createUuid ().toString (), QString ("Task %1").arg (i), i * 10);
		item->SetComment ("<p>comment</p>");
		item->SetTagIDs ({ Guard_->Tags ()->GetID ("tag") });
		items << item;
	}
	const auto& path = WriteFile (Dir_->filePath ("twice.ics"), GenerateICal (items, *Guard_->Tags ()));

	AnswerMergeDialog (false, false, true);
	ImportICalFile (*Storage_, *Guard_->Tags (), path, nullptr);
	const auto& first = Describe (*Storage_);
	QCOMPARE (first.size (), 3);

	// These edits should be undone by the second import, while the dependency added after them
	// should survive, as the file's items carry none.
	const auto changed = Storage_->GetItemAt (1);
	changed->SetTitle ("edited");
	changed->SetPercentage (99);
	Storage_->UpdateItem (changed);
	Storage_->AddDependency (items.at (0)->GetID (), items.at (2)->GetID ());

	// The spies start after the edits above, so they count the signals of the second import alone.
	QSignalSpy updated { Storage_, &TodoStorage::itemUpdated };
	QSignalSpy added { Storage_, &TodoStorage::itemAdded };
	AnswerMergeDialog (false, false, true);
	ImportICalFile (*Storage_, *Guard_->Tags (), path, nullptr);
	QCOMPARE (added.size (), 0);
	// The two items whose title and percentage were left alone are updated as well, hence three
	// and not one.
	QCOMPARE (updated.size (), 3);

	// The expected state is the one after the first import, except that the first item now lists
	// the third in its brackets.
	auto expected = first;
	expected [0].replace ("[]", "[" + items.at (2)->GetID () + "]");
	QCOMPARE (Describe (*Storage_), expected);
	for (const auto& item : Storage_->GetAllItems ())
	{
		QCOMPARE (item->GetComment (), "<p>comment</p>");
		QCOMPARE (item->GetTagIDs (), QStringList { Guard_->Tags ()->GetID ("tag") });
		QCOMPARE (item->GetCreated (), (QDateTime { { 2024, 3, 5 }, { 14, 7, 9 } }));
	}
}

// A task imported from another program, exported and imported again, still matches itself.
void ICalFlowTest::foreignIdRoundTrip ()
{
	// The id is neither a UUID nor plain ASCII: it holds a two-byte and a three-byte UTF-8
	// character, so a slip in encoding on reading or writing would change it.
	const auto& id = QString::fromUtf8 ("t\u00e2che-\u20ac-1");
	const auto& foreign = Dir_->filePath ("foreign.ics");
	WriteFile (foreign, "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:" + id.toUtf8 () +
			"\r\nSUMMARY:Foreign\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
	AnswerMergeDialog (false, false, true);
	ImportICalFile (*Storage_, *Guard_->Tags (), foreign, nullptr);
	// The file gives no percentage, which reads as 0.
	QCOMPARE (Describe (*Storage_), QStringList { id + " Foreign 0 []" });

	const auto& exported = GenerateICal (Storage_->GetAllItems (), *Guard_->Tags ());
	// The line breaks on both sides make sure the id fills its line exactly, with nothing escaped,
	// folded or added.
	QVERIFY (exported.contains ("\r\nUID:" + id.toUtf8 () + "\r\n"));
	const auto& path = WriteFile (Dir_->filePath ("again.ics"), exported);
	AnswerMergeDialog (false, false, true);
	ImportICalFile (*Storage_, *Guard_->Tags (), path, nullptr);
	// Still a single entry: the second import found the task by its id instead of adding it again.
	QCOMPARE (Describe (*Storage_), QStringList { id + " Foreign 0 []" });
}

// Calls the merge without any dialog, with two new items sharing one id. The first is added; the
// second is skipped with a warning and does not overwrite it.
void ICalFlowTest::mergeAddsAnIdOnce ()
{
	Fill ({ MakeItem ("{a}", "Alpha", 10) });
	WarningCollector warnings;
	MergeItems (*Storage_, { MakeItem ("{n}", "First", 1), MakeItem ("{n}", "Second", 2) },
			{ MergeOptions::Imported, MergeOptions::LeaveDistinct });
	QCOMPARE (Describe (*Storage_), (QStringList { "{a} Alpha 10 []", "{n} First 1 []" }));
	QCOMPARE (warnings.Take (), QStringList { "skipping an id added already \"{n}\"" });
}

// Only a cancelled file dialog ends the import without a word.
void ICalFlowTest::importEndsSilently ()
{
	Fill ({ MakeItem ("{a}", "Alpha", 10) });
	const auto& before = Describe (*Storage_);

	bool shown = false;
	QPointer<QTimer> watcher;
	// Watching starts only after the file dialog has been cancelled, otherwise the watcher could
	// take that dialog for an unexpected one.
	AnswerFileDialog ({}, [&] { watcher = WatchForModal (shown); });
	QVERIFY (Harness_->Trigger ("Import"));
	// The import runs its dialogs inside the action: any would have shown by now.
	QVERIFY (!shown);
	// A watcher that met no dialog is still waiting; left alive, it could close a dialog of a
	// later test and write to a local variable that no longer exists.
	delete watcher.data ();

	QCOMPARE (Describe (*Storage_), before);
	QCOMPARE (Notifications (), QStringList {});
}

void ICalFlowTest::importOfNothingSaysWhy_data ()
{
	QTest::addColumn<QString> ("file");
	QTest::addColumn<QByteArray> ("contents");
	QTest::addColumn<QString> ("reason");

	// The task is left open on purpose, so that the rows below can put an alarm into it or cut the
	// file off.
	const QByteArray task = "BEGIN:VTODO\r\nUID:{t}\r\nSUMMARY:Task\r\n";
	QTest::newRow ("LF-only lines") << "lf.ics"
			<< GenerateICal ({ MakeItem ("{b}", "Beta", 20) }, TestSupport::FakeTagsManager {}).replace ("\r\n", "\n")
			<< "line 1 does not end with CR LF";
	QTest::newRow ("not a calendar") << "notes.ics" << QByteArray { "Buy milk\r\nCall <b>Bob</b>\r\n" }
			<< "the file does not begin with BEGIN:VCALENDAR";
	QTest::newRow ("an alarm in the first task") << "alarm.ics"
			<< "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + task + "BEGIN:VALARM\r\nEND:VALARM\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"
			<< "line 6 begins the block VALARM inside the block VTODO, and blocks inside blocks cannot be read";
	QTest::newRow ("cut short") << "cut.ics" << "BEGIN:VCALENDAR\r\n" + task
			<< "the block VTODO begun on line 2 does not end";
	QTest::newRow ("empty file") << "empty.ics" << QByteArray {} << "the file is empty";
	QTest::newRow ("file gone before it is read") << "gone.ics" << QByteArray { "BEGIN:VCALENDAR\r\n" } << "gone";
	QTest::newRow ("a folder") << "folder" << QByteArray {} << "folder";
	// An empty reason means that the file reads well but has no task, which calls for the
	// information box rather than the warning.
	QTest::newRow ("no task") << "events.ics"
			<< QByteArray { "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n" }
			<< QString {};
}

// A file that gives nothing to import changes nothing, and a message says why: the reader's
// own error, or that it holds no task.
void ICalFlowTest::importOfNothingSaysWhy ()
{
	QFETCH (QString, file);
	QFETCH (QByteArray, contents);
	QFETCH (QString, reason);

	Fill ({ MakeItem ("{a}", "Alpha", 10) });
	const auto& before = Describe (*Storage_);
	const auto tagsBefore = Guard_->Tags ()->GetAllTags ();

	const auto& path = Dir_->filePath (file);
	if (file == "folder")
		QVERIFY (QDir { Dir_->path () }.mkdir (file));
	else
		WriteFile (path, contents);
	// Opens the path itself to learn the system's wording, so the expected message does not depend
	// on the platform.
	const auto fileError = [&path]
	{
		QFile probe { path };
		return probe.open (QIODevice::ReadOnly) ? QString {} : probe.errorString ();
	};

	// A key that was never set reads as false or empty, so a message that did not appear fails the
	// checks below.
	QVariantMap seen;
	QPointer<QTimer> answer;
	const auto answerMessage = [&]
	{
		answer = TestSupport::AnswerNextModal ([&seen] (QWidget *modal)
				{
					const auto box = qobject_cast<QMessageBox*> (modal);
					seen ["box"] = box != nullptr;
					seen ["parent"] = QVariant::fromValue<QObject*> (modal->parentWidget ());
					if (box)
					{
						seen ["title"] = box->windowTitle ();
						seen ["icon"] = box->icon ();
						seen ["text"] = box->text ();
						seen ["format"] = box->textFormat ();
					}
					modal->close ();
				});
	};
	WarningCollector warnings;
	// A file dialog enters a folder instead of returning it, so this row hands the path to the
	// import directly.
	if (file == "folder")
	{
		reason = fileError ();
		answerMessage ();
		ImportICalFile (*Storage_, *Guard_->Tags (), path, Harness_->Tab ());
	}
	else
	{
		AnswerFileDialog (path, [&]
				{
					// The file has to exist while the dialog accepts it and be gone when the
					// import opens it, so it is removed between the two.
					if (file == "gone.ics")
					{
						QFile::remove (path);
						reason = fileError ();
					}
					answerMessage ();
				});
		QVERIFY (Harness_->Trigger ("Import"));
	}
	// Drops the timer if no message came, before it can catch a dialog of another test.
	delete answer.data ();

	QVERIFY2 (seen ["box"].toBool (), "no message box");
	QCOMPARE (seen ["parent"].value<QObject*> (), Harness_->Tab ());
	QCOMPARE (seen ["title"].toString (), "Import tasks");
	QCOMPARE (seen ["format"].toInt (), int { Qt::PlainText });
	if (reason.isEmpty ())
	{
		QCOMPARE (seen ["icon"].toInt (), int { QMessageBox::Information });
		QCOMPARE (seen ["text"].toString (), QString { "The file %1 holds no tasks." }.arg (path));
	}
	else
	{
		QCOMPARE (seen ["icon"].toInt (), int { QMessageBox::Warning });
		QCOMPARE (seen ["text"].toString (), QString { "The file %1 could not be read: %2." }.arg (path, reason));
		const auto& logged = warnings.Take ();
		// Both filters apply to the same entry, so exactly one warning must carry the prefix
		// together with the reason.
		QVERIFY2 (logged.filter ("cannot import tasks from").filter (reason).size () == 1, qPrintable (logged.join ('\n')));
	}

	QCOMPARE (Describe (*Storage_), before);
	QCOMPARE (Guard_->Tags ()->GetAllTags (), tagsBefore);
	QCOMPARE (Notifications (), QStringList {});
}

// The tasks before a fault are still offered, and the merge dialog says where reading stopped.
void ICalFlowTest::partlyReadImportSaysWhereItStopped ()
{
	Fill ({ MakeItem ("{a}", "Alpha", 10) });
	const auto& path = WriteFile (Dir_->filePath ("alarm.ics"),
			"BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:{b}\r\nSUMMARY:Beta\r\nEND:VTODO\r\n"
			"BEGIN:VTODO\r\nUID:{c}\r\nSUMMARY:Gamma\r\nBEGIN:VALARM\r\nEND:VALARM\r\nEND:VTODO\r\n"
			"END:VCALENDAR\r\n");

	int shownCount = 0;
	QString readError;
	WarningCollector warnings;
	AnswerFileDialog (path, [&] { AnswerMergeDialog (false, false, true, &shownCount, &readError); });
	QVERIFY (Harness_->Trigger ("Import"));

	QCOMPARE (shownCount, 1);
	const QString error = "line 9 begins the block VALARM inside the block VTODO, and blocks inside blocks cannot be read";
	QCOMPARE (readError, "Reading stopped early: " + error + ". The tasks after it are not imported.");
	QCOMPARE (Describe (*Storage_), (QStringList { "{a} Alpha 10 []", "{b} Beta 0 []" }));
	const auto& logged = warnings.Take ();
	QVERIFY2 (logged.filter ("only the tasks before the fault were read from").filter (error).size () == 1,
			qPrintable (logged.join ('\n')));

	// A file read to its end says nothing of the kind.
	WriteFile (path, GenerateICal ({ MakeItem ("{d}", "Delta", 40) }, *Guard_->Tags ()));
	AnswerFileDialog (path, [&] { AnswerMergeDialog (false, false, true, &shownCount, &readError); });
	QVERIFY (Harness_->Trigger ("Import"));
	QCOMPARE (shownCount, 1);
	// The variable still held the error of the first import, so an empty string here proves that
	// the second dialog did not show the label.
	QCOMPARE (readError, QString {});
}

void ICalFlowTest::exportNotifies_data ()
{
	QTest::addColumn<QString> ("file");
	QTest::addColumn<bool> ("succeeds");

	QTest::newRow ("over an existing file") << "tasks.ics" << true;
	// plain is a regular file, so nothing can be created below it and opening the target fails.
	QTest::newRow ("under a regular file") << "plain/tasks.ics" << false;
	// AnswerFileDialog cancels when it is given an empty path.
	QTest::newRow ("cancelled dialog") << QString {} << false;
}

void ICalFlowTest::exportNotifies ()
{
	QFETCH (QString, file);
	QFETCH (bool, succeeds);

	Fill ({ MakeItem ("{a}", "Alpha", 10), MakeItem ("{b}", "Beta", 20) });
	const QByteArray old = "old contents\r\n";
	WriteFile (Dir_->filePath ("tasks.ics"), old);
	WriteFile (Dir_->filePath ("plain"), old);

	const auto& path = file.isEmpty () ? QString {} : Dir_->filePath (file);
	AnswerFileDialog (path);
	WarningCollector warnings;
	QVERIFY (Harness_->Trigger ("Export"));

	if (succeeds)
	{
		QCOMPARE (Notifications (), QStringList { "1 Dravik: Todo items were successfully exported to tasks.ics." });
		QCOMPARE (ReadFile (path), GenerateICal (Storage_->GetAllItems (), *Guard_->Tags ()));
	}
	else
	{
		const auto& notifications = Notifications ();
		QCOMPARE (notifications.size (), 1);
		// The path is escaped because a dot or plus in it would act as a pattern. The reason is
		// left open, as long as it is one capitalised phrase ending in a full stop.
		const QRegularExpression text { "^3 Dravik: Unable to export to " +
				QRegularExpression::escape (path) + ": [A-Z][a-z ]+\\.$" };
		QVERIFY2 (text.match (notifications.first ()).hasMatch (), qPrintable (notifications.first ()));
		const auto& logged = warnings.Take ();
		QVERIFY2 (logged.filter ("unable to open file").size () == 1, qPrintable (logged.join ('\n')));
		QCOMPARE (ReadFile (Dir_->filePath ("tasks.ics")), old);
		QCOMPARE (ReadFile (Dir_->filePath ("plain")), old);
	}
	// Listing the whole folder also shows that no temporary file stays behind, whether the export
	// worked or not.
	QCOMPARE (QDir { Dir_->path () }.entryList (QDir::Files), (QStringList { "plain", "tasks.ics" }));
}

void ICalFlowTest::failedWriteKeepsFile ()
{
	const auto& path = Dir_->filePath ("tasks.ics");
	const QByteArray old = "old contents\r\n";
	WriteFile (path, old);

	QByteArray out;
	// The export runs in a child process, first with 4096 and then with 1048576 as the number
	// after the path; only the first run is expected to hit the size limit.
	QVERIFY (RunICalChild ("UTC", { "export", path, "4096", "100" }, out));
	QCOMPARE (QString::fromUtf8 (out), QString { "3 Dravik: Unable to export to %1: File too large.\n" }.arg (path));
	QCOMPARE (ReadFile (path), old);
	// The old file must be the only one left, with no partly written file beside it.
	QCOMPARE (QDir { Dir_->path () }.entryList (QDir::Files), QStringList { "tasks.ics" });

	// The same export with room enough.
	QVERIFY (RunICalChild ("UTC", { "export", path, "1048576", "100" }, out));
	QCOMPARE (out, "1 Dravik: Todo items were successfully exported to tasks.ics.\n");
	// Confirms that the full export is larger than 4096 bytes, without which the first run would
	// have had no reason to fail.
	QVERIFY (ReadFile (path).size () > 4096);
}

// The class is declared in a source file, so its generated meta-object code has to be included
// here, after the class.
QTEST_MAIN (ICalFlowTest)
#include "icalflowtest.moc"
