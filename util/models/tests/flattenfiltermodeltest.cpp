/*
 * Checks that FlattenFilterModel turns rows inserted into a tree into one flat list. Each test
 * builds a QStandardItemModel, attaches it with SetSource, changes it and compares the listed
 * texts or the emitted signals. The point of attaching matters, because rows already in the source
 * are not listed. The last test applies random changes under Qt's model tester instead of
 * comparing fixed lists.
 */
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <util/models/flattenfiltermodel.h>
#include <tests/support/modelmutator.h>

using namespace Velnor;

namespace
{
	class LeavesOnly : public Util::FlattenFilterModel
	{
	public:
		using FlattenFilterModel::FlattenFilterModel;

		bool IsIndexAccepted (const QModelIndex& index) const override
		{
			// The index belongs to the source tree, so its own model can tell whether it has
			// children there.
			return !index.model ()->rowCount (index);
		}
	};

	// The returned item has no owner until the caller puts it into a model.
	QStandardItem* MakeBranch (const QString& name, const QStringList& children)
	{
		const auto item = new QStandardItem { name };
		for (const auto& child : children)
			item->appendRow (new QStandardItem { child });
		return item;
	}

	QStringList Texts (const QAbstractItemModel& model)
	{
		QStringList result;
		for (int i = 0; i < model.rowCount (); ++i)
			result << model.index (i, 0).data ().toString ();
		return result;
	}
}

class FlattenFilterModelTest : public QObject
{
	Q_OBJECT
private slots:
	void existingRowsNotListed ();
	void insertedTreeWalkedDepthFirst ();
	void acceptedLeavesOnly ();
	void removalTakesDescendants ();
	void dataChangesOfListedRows ();
	void resetNotFollowed ();
	void nullSource ();
	void sourceWithoutColumns ();
	void randomChanges_data ();
	void randomChanges ();
};

void FlattenFilterModelTest::existingRowsNotListed ()
{
	QStandardItemModel source;
	source.appendRow (new QStandardItem { "a" });

	Util::FlattenFilterModel model;
	model.SetSource (&source);
	// "a" came before SetSource and stays out; "b" comes after it and gets row 0.
	QCOMPARE (model.rowCount (), 0);

	source.appendRow (new QStandardItem { "b" });
	QCOMPARE (Texts (model), (QStringList { "b" }));
	QVERIFY (!model.index (1, 0).isValid ());
	QVERIFY (!model.data (model.index (1, 0)).isValid ());
}

void FlattenFilterModelTest::insertedTreeWalkedDepthFirst ()
{
	QStandardItemModel source;
	Util::FlattenFilterModel model;
	model.SetSource (&source);

	source.appendRow (new QStandardItem { "first" });
	const auto branch = MakeBranch ("branch", { "x", "y" });
	branch->child (0)->appendRow (new QStandardItem { "x1" });
	// The branch is complete before it goes in, so one insertion signal brings four nodes and the
	// model has to walk below the inserted row itself. It lands above "first" in the source yet is
	// listed after it.
	source.insertRow (0, branch);
	QCOMPARE (Texts (model), (QStringList { "first", "branch", "x", "x1", "y" }));

	// A later row goes to the end, wherever it sits in the source.
	branch->insertRow (0, new QStandardItem { "w" });
	QCOMPARE (Texts (model).last (), QString { "w" });
	QCOMPARE (model.columnCount (), 1);
	QVERIFY (!model.parent (model.index (1, 0)).isValid ());
}

void FlattenFilterModelTest::acceptedLeavesOnly ()
{
	QStandardItemModel source;
	LeavesOnly model;
	model.SetSource (&source);

	source.appendRow (MakeBranch ("branch", { "x", "y" }));
	// The branch is refused but its children are still visited, so a rejected row does not hide
	// what is below it.
	QCOMPARE (Texts (model), (QStringList { "x", "y" }));
}

void FlattenFilterModelTest::removalTakesDescendants ()
{
	QStandardItemModel source;
	Util::FlattenFilterModel model;
	model.SetSource (&source);

	source.appendRow (new QStandardItem { "keep" });
	source.appendRow (MakeBranch ("branch", { "x", "y" }));

	QSignalSpy removed { &model, &QAbstractItemModel::rowsRemoved };
	source.removeRow (1);
	QCOMPARE (Texts (model), (QStringList { "keep" }));
	// The source removes a single row, but the flat list loses "branch", "x" and "y", each with
	// its own signal.
	QCOMPARE (removed.size (), 3);
}

void FlattenFilterModelTest::dataChangesOfListedRows ()
{
	QStandardItemModel source;
	source.appendRow (new QStandardItem { "old" });

	Util::FlattenFilterModel model;
	model.SetSource (&source);
	source.appendRow (new QStandardItem { "listed" });

	QSignalSpy changed { &model, &QAbstractItemModel::dataChanged };
	// Source row 0 was there before SetSource, so its change must not be announced.
	source.item (0)->setText ("unlisted");
	QCOMPARE (changed.size (), 0);

	source.item (1)->setText ("changed");
	QCOMPARE (changed.size (), 1);
	// Source row 1 is listed row 0, so the signal has to carry the translated position.
	QCOMPARE (changed.at (0).at (0).toModelIndex (), model.index (0, 0));
	QCOMPARE (model.index (0, 0).data ().toString (), QString { "changed" });
}

void FlattenFilterModelTest::resetNotFollowed ()
{
	QStandardItemModel source;
	Util::FlattenFilterModel model;
	model.SetSource (&source);
	source.appendRow (new QStandardItem { "a" });

	source.clear ();
	// The list keeps its row after the reset, but the item behind it is gone, so no data comes
	// back.
	QCOMPARE (model.rowCount (), 1);
	QVERIFY (!model.index (0, 0).data ().isValid ());
}

void FlattenFilterModelTest::nullSource ()
{
	QStandardItemModel source;
	Util::FlattenFilterModel model;
	model.SetSource (&source);
	source.appendRow (new QStandardItem { "a" });

	QSignalSpy reset { &model, &QAbstractItemModel::modelReset };
	model.SetSource (nullptr);
	QCOMPARE (reset.size (), 1);
	QCOMPARE (model.rowCount (), 0);

	// The old source is still alive here, which shows that its signals are no longer followed.
	source.appendRow (new QStandardItem { "b" });
	QCOMPARE (model.rowCount (), 0);
}

void FlattenFilterModelTest::sourceWithoutColumns ()
{
	// Rows inserted under an item without columns have no index of their own.
	QStandardItemModel source;
	Util::FlattenFilterModel model;
	model.SetSource (&source);
	const auto parent = new QStandardItem { "p" };
	source.appendRow (parent);
	parent->insertRows (0, 2);
	QCOMPARE (Texts (model), (QStringList { "p" }));
	// Removing rows that were never listed must leave "p" in place.
	parent->removeRows (0, 2);
	QCOMPARE (model.rowCount (), 1);
}

void FlattenFilterModelTest::randomChanges_data ()
{
	QTest::addColumn<quint32> ("seed");
	// Each seed names its data row, so a failing sequence can be run again alone.
	for (quint32 seed : { 1, 2, 3, 4, 5, 6 })
		QTest::newRow (QByteArray::number (seed)) << seed;
}

void FlattenFilterModelTest::randomChanges ()
{
	QFETCH (quint32, seed);

	QStandardItemModel source;
	Util::FlattenFilterModel model;
	model.SetSource (&source);
	// Attached while the model is empty, so it watches the changes from the first one on.
	QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };

	Test::ModelMutator mutator { source, seed, false };
	// A failure reported by the tester does not leave this function, so the loop has to check for
	// it.
	for (int i = 0; i < 300 && !QTest::currentTestFailed (); ++i)
		mutator.Step ();
}

QTEST_MAIN (FlattenFilterModelTest)
#include "flattenfiltermodeltest.moc"
