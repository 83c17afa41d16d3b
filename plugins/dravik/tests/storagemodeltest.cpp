/*
 * Tests the item model that shows a to-do storage as a tree of two levels: the tasks, and under a
 * task those it depends on. init gives every test function and data row a fresh proxy guard,
 * storage and model; tests fill the storage through Add and read back through model indexes.
 * Single behaviours are named rows of one data-driven test, while a seeded random run lets Qt's
 * model testers watch structure and signals. The model works on the storage by raw pointer, so it
 * is torn down first.
 */
#include <memory>
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QBrush>
#include <QRandomGenerator>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <plugins/dravik/storage/storagemodel.h>
#include <plugins/dravik/storage/todostorage.h>
#include <plugins/dravik/xmlsettingsmanager.h>
#include "dravikfixture.h"

using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;

namespace
{
	// Used both for the settings cleared in init and for the storage built after it; the two have
	// to stay the same string.
	const QString Context = "ModelTest";
}

class StorageModelTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ProxyGuard> Proxy_;
	// Declared before Model_, so that plain member destruction also ends the model first.
	std::unique_ptr<TodoStorage> Storage_;
	std::unique_ptr<StorageModel> Model_;

	// Stores a new task and returns its generated ID, which is what AddDependency and RemoveItem
	// take. Top-level rows follow the order of these calls, and the tests rely on that when they
	// address rows by number.
	QString Add (const QString& title, int percentage = 0)
	{
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (title);
		item->SetPercentage (percentage);
		Storage_->AddItem (item);
		return item->GetID ();
	}

	QModelIndex Top (int row, int column = 0) const
	{
		return Model_->index (row, column);
	}
private slots:
	void initTestCase ();
	void init ();
	void cleanup ();
	void modelTesterUnderRandomChanges ();
	void tree_data ();
	void tree ();
	void foreground ();
	void headers ();
};

void StorageModelTest::initTestCase ()
{
	SetApplicationNames ();
}

void StorageModelTest::init ()
{
	// The temporary is destroyed at the end of the statement, which writes the cleared state out
	// before the storage is built. Tasks left by an earlier test would otherwise shift the row
	// numbers.
	QSettings { QSettings::IniFormat, QSettings::UserScope, "Morvane", "Velnor_Dravik_" + Context }.clear ();
	Proxy_ = std::make_unique<ProxyGuard> ();
	Storage_ = std::make_unique<TodoStorage> (Context);
	Model_ = std::make_unique<StorageModel> ();
	Model_->SetStorage (Storage_.get ());
}

void StorageModelTest::cleanup ()
{
	Model_.reset ();
	Storage_.reset ();
	Proxy_.reset ();
}

// Makes 400 random changes while one tester watches the model and another watches a sorting proxy
// on top of it. The results of the calls are mostly ignored, as refused edits are part of the mix;
// what counts is that rows, parents and signals stay consistent.
void StorageModelTest::modelTesterUnderRandomChanges ()
{
	QSortFilterProxyModel proxy;
	proxy.setSourceModel (Model_.get ());
	// With dynamic sorting the proxy reorders its rows when the source reports a change, so a
	// missing or wrong signal can surface as an inconsistent proxy.
	proxy.setDynamicSortFilter (true);
	proxy.sort (0);
	QAbstractItemModelTester sourceTester { Model_.get (), QAbstractItemModelTester::FailureReportingMode::QtTest };
	QAbstractItemModelTester proxyTester { &proxy, QAbstractItemModelTester::FailureReportingMode::QtTest };

	// Rows of vanished dependencies warn on every read.
	WarningCollector quiet;

	// A fixed seed gives the same random numbers in each run, which makes a reported step number
	// useful.
	QRandomGenerator rng { 17 };
	QStringList ids;
	for (int step = 0; step < 400; ++step)
	{
		const auto count = Storage_->GetNumItems ();
		// IDs of removed tasks stay in the list, so this may name a task that is gone, or the same
		// task twice for one dependency. It is called only in cases 4 and 5, which need three
		// stored tasks, so the list is not empty then.
		const auto any = [&] { return ids.value (rng.bounded (ids.size ())); };
		// Below three tasks the step is an addition. Otherwise two of the six numbers add, and one
		// each edits a top row, edits a dependency row, links and removes.
		switch (count < 3 ? 0 : rng.bounded (6))
		{
		case 0:
		case 1:
			// About two thirds of the tasks start at 0, the value for which the tree test sees a
			// percentage computed from the dependencies.
			ids << Add (QString::number (rng.bounded (1000)), rng.bounded (3) ? 0 : rng.bounded (101));
			break;
		case 2:
		{
			const auto row = rng.bounded (count);
			const auto column = rng.bounded (5);
			// The value suits the column: one of four tag names, so that names recur, a near due
			// date, or a number from 0 to 100 for the rest. Created refuses the write, as the tree
			// test shows.
			Model_->setData (Top (row, column), column == 1 ? QVariant { "t" + QString::number (rng.bounded (4)) } :
					column == 2 ? QVariant { QDateTime::currentDateTime ().addSecs (rng.bounded (1000)) } :
					QVariant { rng.bounded (101) });
			break;
		}
		case 3:
		{
			const auto row = rng.bounded (count);
			// A task without dependencies is skipped. The row picked may belong to a removed task,
			// where setData returns false.
			if (const auto rows = Model_->rowCount (Top (row)))
				Model_->setData (Model_->index (rng.bounded (rows), 0, Top (row)), rng.bounded (101), StorageModel::ItemProgress);
			break;
		}
		case 4:
			Storage_->AddDependency (any (), any ());
			break;
		case 5:
		{
			const auto id = any ();
			Storage_->RemoveItem (id);
			break;
		}
		}
		// The testers record a failure without leaving this function, so the loop has to look for
		// it to stop at the step that caused it.
		if (QTest::currentTestFailed ())
			QFAIL (qPrintable (QString { "failed at step %1" }.arg (step)));
	}
	// A removal needs at least three tasks and takes one, so two or more are left whatever numbers
	// were drawn.
	QVERIFY (Storage_->GetNumItems () > 0);
	quiet.Take ();
}

// The name is both the row's label and its data. tree () picks its branch by comparing that text,
// so a name added here without a branch ends in "unknown case".
void StorageModelTest::tree_data ()
{
	QTest::addColumn<QString> ("name");
	for (const auto name : {
			"B then A, A depends on B",
			"the first row depends",
			"B set to 100",
			"mean of 50 and 25",
			"no due date",
			"Created is not editable",
			"no third level",
			"tags entered as names",
			"tool tip escapes",
			"vanished dependency",
			"tag name held twice"
		})
		QTest::newRow (name) << QString { name };
}

void StorageModelTest::tree ()
{
	QFETCH (QString, name);
	auto& tags = *Proxy_->Tags ();
	const auto& m = *Model_;

	if (name == "B then A, A depends on B")
	{
		// B is added first and becomes row 0, A row 1. The dependency then repeats B as a child of
		// row 1 while its own top row stays.
		const auto b = Add ("B");
		const auto a = Add ("A");
		Storage_->AddDependency (a, b);
		QCOMPARE (m.rowCount (), 2);
		QCOMPARE (m.rowCount (Top (0)), 0);
		QCOMPARE (m.rowCount (Top (1)), 1);
		const auto child = m.index (0, 0, Top (1));
		QCOMPARE (child.data ().toString (), "B");
		QCOMPARE (child.data (StorageModel::ItemID).toString (), b);
		QCOMPARE (child.parent (), Top (1));
		QCOMPARE (Top (0).data ().toString (), "B");
		// B is found twice, as a top row and under A; -1 lifts the limit on the number of hits.
		QCOMPARE (m.match (Top (0), Qt::DisplayRole, "B", -1, Qt::MatchRecursive).size (), 2);
	}
	else if (name == "the first row depends")
	{
		const auto a = Add ("A");
		const auto b = Add ("B");
		const auto c = Add ("C");
		// Children keep the order in which they were linked, C before B, not the order of the top
		// rows.
		Storage_->AddDependency (a, c);
		Storage_->AddDependency (a, b);
		const auto first = m.index (0, 0, Top (0));
		const auto second = m.index (1, 0, Top (0));
		QCOMPARE (first.data ().toString (), "C");
		QCOMPARE (second.data ().toString (), "B");
		QCOMPARE (m.rowCount (first), 0);
		QCOMPARE (first.parent (), Top (0));
		// Both indexes have row 0 and column 0, so their internal data has to tell the child from
		// its parent.
		QVERIFY (first != Top (0));
	}
	else if (name == "B set to 100")
	{
		const auto b = Add ("B");
		const auto a = Add ("A");
		Storage_->AddDependency (a, b);
		QSignalSpy changed { Model_.get (), &QAbstractItemModel::dataChanged };
		QVERIFY (Model_->setData (Top (0), 100, StorageModel::ItemProgress));
		// One signal covers the whole row, columns 0 to 4. A's own progress stays 0, while its
		// Percentage column shows the 100 computed from B.
		QCOMPARE (changed.size (), 1);
		QCOMPARE (changed [0][0].toModelIndex (), Top (0, 0));
		QCOMPARE (changed [0][1].toModelIndex (), Top (0, 4));
		QCOMPARE (Top (1, StorageModel::Percentage).data (), QVariant { 100.0 });
		QCOMPARE (Top (1).data (StorageModel::ItemProgress), QVariant { 0 });
	}
	else if (name == "mean of 50 and 25")
	{
		const auto a = Add ("A");
		Storage_->AddDependency (a, Add ("B", 50));
		Storage_->AddDependency (a, Add ("C", 25));
		// The mean is (50 + 25) / 2 = 37.5, shown rounded as 38. The tool tip still gives the
		// task's own 0%, and B, which has no dependencies, shows its own 50.
		QCOMPARE (Top (0, StorageModel::Percentage).data (), QVariant { 38.0 });
		QVERIFY (Top (0).data (Qt::ToolTipRole).toString ().contains ("0% done"));
		QCOMPARE (Top (1, StorageModel::Percentage).data (), QVariant { 50 });
	}
	else if (name == "no due date")
	{
		// The clock stands at 02:02, so an editor value of midnight proves that the time of day is
		// dropped.
		const FixedClock clock { QDateTime { { 2026, 2, 2 }, { 2, 2 } } };
		Add ("A");
		QCOMPARE (Top (0, StorageModel::DueDate).data ().toString (), "not set");
		// An editor starts from today, without a time.
		QCOMPARE (Top (0, StorageModel::DueDate).data (Qt::EditRole), QVariant { QDate (2026, 2, 2).startOfDay () });
		QVERIFY (Top (0).data (StorageModel::ItemDueDate).toDateTime ().isNull ());

		const auto due = clock.Now ().addDays (1);
		QVERIFY (Model_->setData (Top (0, StorageModel::DueDate), due));
		QCOMPARE (Top (0, StorageModel::DueDate).data (), QVariant { due });
		QCOMPARE (Storage_->GetItemAt (0)->GetDue (), due);
	}
	else if (name == "Created is not editable")
	{
		Add ("A");
		const auto created = Storage_->GetItemAt (0)->GetCreated ();
		QVERIFY (!Model_->setData (Top (0, StorageModel::Created), created.addDays (-1)));
		QCOMPARE (Storage_->GetItemAt (0)->GetCreated (), created);
		QVERIFY (!Model_->setData (Top (0), "x", Qt::DecorationRole));
		QVERIFY (Model_->flags (Top (0, StorageModel::Created)) & Qt::ItemIsEditable);
	}
	else if (name == "no third level")
	{
		const auto a = Add ("A");
		Storage_->AddDependency (a, Add ("B"));
		// B now depends on A as well, which closes a cycle. Children have no rows of their own, so
		// walking the tree still ends.
		Storage_->AddDependency (Storage_->GetItemAt (1)->GetID (), a);
		const auto child = m.index (0, 0, Top (0));
		QVERIFY (child.isValid ());
		QVERIFY (!m.index (0, 0, child).isValid ());
		QCOMPARE (m.rowCount (child), 0);
		QVERIFY (!m.index (1, 0, Top (0)).isValid ());
		QVERIFY (!m.index (0, 5).isValid ());
	}
	else if (name == "tags entered as names")
	{
		const auto known = tags.GetID ("known");
		Add ("A");
		// The text is split at semicolons, runs of spaces shrink to one and empty parts are
		// dropped, which leaves "known" and "new name". The first resolves to the existing tag and
		// the second is created, so there are two tags in all.
		QVERIFY (Model_->setData (Top (0, StorageModel::Tags), "known;  new   name ;;"));
		const auto ids = Top (0).data (StorageModel::ItemTags).toStringList ();
		QCOMPARE (ids.size (), 2);
		QCOMPARE (ids [0], known);
		QCOMPARE (tags.GetTag (ids [1]), "new name");
		QCOMPARE (Top (0, StorageModel::Tags).data ().toString (), "known; new name");
		QCOMPARE (tags.GetAllTags ().size (), 2);
	}
	else if (name == "tool tip escapes")
	{
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle ("a<b");
		item->SetComment ("<i>c</i>");
		item->SetPercentage (7);
		item->SetTagIDs ({ tags.GetID ("x&y") });
		Storage_->AddItem (item);
		// Title and tag names are escaped, but the comment goes in as the rich text it is. The
		// display role keeps the raw title.
		QCOMPARE (Top (0).data (Qt::ToolTipRole).toString (),
				"<strong>a&lt;b</strong><br />7% done<br />x&amp;y<br /><i>c</i>");
		QCOMPARE (Top (0).data ().toString (), "a<b");
	}
	else if (name == "vanished dependency")
	{
		const auto a = Add ("A");
		const auto b = Add ("B", 10);
		// Linking B twice yields one row: with C there are two, and B's row stays after B is
		// removed.
		Storage_->AddDependency (a, b);
		Storage_->AddDependency (a, b);
		Storage_->AddDependency (a, Add ("C", 50));
		Storage_->RemoveItem (b);
		QCOMPARE (m.rowCount (Top (0)), 2);

		WarningCollector warnings;
		// Only C counts. Taking the vanished task as 0 would give 25, and its old 10 would give
		// 30.
		QCOMPARE (Top (0, StorageModel::Percentage).data (), QVariant { 50.0 });
		const auto vanished = m.index (0, 0, Top (0));
		QVERIFY (!vanished.data ().isValid ());
		QVERIFY (!Model_->setData (vanished, 90, StorageModel::ItemProgress));
		QVERIFY (!Model_->setData (vanished, "x"));
		QCOMPARE (m.index (1, 0, Top (0)).data ().toString (), "C");
		QVERIFY (!warnings.Take ().isEmpty ());

		// With B gone, row 1 is C. Once no dependency can be found, the task's own 0 is shown.
		Storage_->RemoveItem (Storage_->GetItemAt (1)->GetID ());
		QCOMPARE (Top (0, StorageModel::Percentage).data (), QVariant { 0 });
		warnings.Take ();
	}
	else if (name == "tag name held twice")
	{
		tags.Plant ("dup");
		tags.Plant ("dup");
		Add ("A");
		Storage_->UpdateItem ([&]
				{
					auto item = Storage_->GetItemAt (0);
					item->SetTagIDs ({ tags.GetID ("fine") });
					return item;
				} ());

		WarningCollector warnings;
		QSignalSpy changed { Model_.get (), &QAbstractItemModel::dataChanged };
		// Two tags share the name, so the text does not identify one. The edit is refused as a
		// whole: no signal, the old tag kept, one warning.
		QVERIFY (!Model_->setData (Top (0, StorageModel::Tags), "dup"));
		QCOMPARE (changed.size (), 0);
		QCOMPARE (Top (0, StorageModel::Tags).data ().toString (), "fine");
		QCOMPARE (warnings.Take ().size (), 1);
	}
	else
		QFAIL ("unknown case");
}

void StorageModelTest::foreground ()
{
	// 100 and 99 lie on either side of the limit: a task counts as done only at 100.
	Add ("done", 100);
	Add ("open", 99);
	auto& xsm = XmlSettingsManager::Instance ();

	xsm.setProperty ("DoneGreyOut", true);
	// A grey text is lightened; black, which no lighter shade changes, goes towards the base.
	const auto defaultPalette = QApplication::palette ();
	// 0x50 is 80, and 80 * 1.5 = 120 is 0x78. Black ends halfway to the white base at 127.5, which
	// is why the check below allows a difference of 1.
	for (const auto& [text, expected] : { std::pair { QColor { 0x50, 0x50, 0x50 }, QColor { 0x78, 0x78, 0x78 } },
				std::pair { QColor { Qt::black }, QColor { 0x80, 0x80, 0x80 } } })
	{
		auto palette = defaultPalette;
		palette.setColor (QPalette::WindowText, text);
		palette.setColor (QPalette::Base, Qt::white);
		QApplication::setPalette (palette);
		const auto color = Top (0).data (Qt::ForegroundRole).value<QBrush> ().color ();
		QVERIFY2 (qAbs (color.red () - expected.red ()) <= 1 && color.red () == color.blue (),
				qPrintable (color.name ()));
	}
	// The palette belongs to the whole application, so it is put back for what follows.
	QApplication::setPalette (defaultPalette);
	QVERIFY (!Top (1).data (Qt::ForegroundRole).isValid ());

	// The existing model follows the setting on the next read, without a reset.
	xsm.setProperty ("DoneGreyOut", false);
	QVERIFY (!Top (0).data (Qt::ForegroundRole).isValid ());
	xsm.FlushPendingWrites ();
}

void StorageModelTest::headers ()
{
	QCOMPARE (Model_->columnCount (), 5);
	QStringList headers;
	for (int i = 0; i < Model_->columnCount (); ++i)
		headers << Model_->headerData (i, Qt::Horizontal).toString ();
	QCOMPARE (headers, (QStringList { "Title", "Tags", "Due date", "Created", "Percentage" }));
	QVERIFY (!Model_->headerData (0, Qt::Vertical).isValid ());
	QVERIFY (!Model_->headerData (5, Qt::Horizontal).isValid ());

	QSignalSpy reset { Model_.get (), &QAbstractItemModel::modelReset };
	// Detaching the storage is one reset and leaves an empty model, not an invalid one.
	Model_->SetStorage (nullptr);
	QCOMPARE (reset.size (), 1);
	QCOMPARE (Model_->rowCount (), 0);
}

QTEST_MAIN (StorageModelTest)
#include "storagemodeltest.moc"
