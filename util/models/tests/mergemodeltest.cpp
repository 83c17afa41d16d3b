/*
 * Checks how a merge model presents rows of several source models as one list. The tests put small
 * sources into the merge model, change the sources directly, and compare the merged texts, index
 * mappings and signals with expected values. Texts turns a level of rows into a string list, so
 * one comparison covers both row count and order. Where a QAbstractItemModelTester is attached, it
 * also checks the model's consistency while the change signals are being sent, not just after
 * them.
 */
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QStandardItemModel>
#include <QStringListModel>
#include <util/models/mergemodel.h>
#include <tests/support/modelmutator.h>

using namespace Velnor;

namespace
{
	/** A list whose indexes carry their row's record, as many models' do; removed records
	 * are kept, so that an index that still points at one reads its old text.
	 */
	class RecordListModel : public QAbstractListModel
	{
		// Indexes hold the raw address of a Record, so a record must stay at its address for as
		// long as an index may be read; the shared pointers allow moving it between the lists
		// without moving the record itself.
		struct Record
		{
			QString Text_;
		};
		QList<std::shared_ptr<Record>> Records_;
		// Owns the records taken out by removeRows, so that old internal pointers do not dangle.
		QList<std::shared_ptr<Record>> Removed_;
	public:
		explicit RecordListModel (const QStringList& texts)
		{
			for (const auto& text : texts)
				Records_ << std::make_shared<Record> (Record { text });
		}

		QModelIndex index (int row, int column, const QModelIndex& parent = {}) const override
		{
			// hasIndex checks row and column against the current counts, which keeps Records_.at
			// in range.
			if (!hasIndex (row, column, parent))
				return {};
			return createIndex (row, column, Records_.at (row).get ());
		}

		int rowCount (const QModelIndex& parent = {}) const override
		{
			// Only the invisible root has rows; a flat list must report none under its own items.
			return parent.isValid () ? 0 : Records_.size ();
		}

		QVariant data (const QModelIndex& index, int role) const override
		{
			if (role != Qt::DisplayRole)
				return {};
			// The text comes from the index's pointer, not from its row. An index made for row 1
			// before a removal still gives that row's old text, which exposes a reader that holds
			// on to outdated source indexes. The index must be a valid one made by index ().
			return static_cast<Record*> (index.internalPointer ())->Text_;
		}

		bool removeRows (int row, int count, const QModelIndex& = {}) override
		{
			beginRemoveRows ({}, row, row + count - 1);
			// Each takeAt moves the later records up, so the same row is taken every time. With a,
			// b, c, d, row 1 and count 2, it takes b, then c, and leaves a, d.
			for (int i = 0; i < count; ++i)
				Removed_ << Records_.takeAt (row);
			endRemoveRows ();
			return true;
		}
	};

	/** Rows drag out as their text and one URL each. */
	class UrlModel : public QStringListModel
	{
		// Decides both what mimeTypes reports and which formats mimeData fills in, so the two
		// agree.
		const QStringList Types_;
	public:
		UrlModel (const QStringList& rows, const QStringList& types)
		: QStringListModel { rows }
		, Types_ { types }
		{
		}

		QStringList mimeTypes () const override
		{
			return Types_;
		}

		// Only the first index counts; an empty list gives an empty text. The caller owns the
		// returned object.
		QMimeData* mimeData (const QModelIndexList& indexes) const override
		{
			const auto data = new QMimeData;
			const auto& text = indexes.value (0).data ().toString ();
			if (Types_.contains ("text/plain"))
				data->setText (text);
			if (Types_.contains ("text/uri-list"))
				data->setUrls ({ QUrl { "https://example.org/" + text } });
			if (Types_.contains ("x-own"))
				data->setData ("x-own", text.toUtf8 ());
			return data;
		}
	};

	// Accepts rows 0, 2, 4 and so on, to show where the merge model consults AcceptsRow.
	class EvenRows : public Util::MergeModel
	{
	public:
		using MergeModel::MergeModel;

		bool AcceptsRow (QAbstractItemModel*, int row) const override
		{
			return !(row % 2);
		}
	};

	// Reads column 0 of the rows directly under the parent, without going deeper.
	QStringList Texts (const QAbstractItemModel& model, const QModelIndex& parent = {})
	{
		QStringList result;
		for (int i = 0; i < model.rowCount (parent); ++i)
			result << model.index (i, 0, parent).data ().toString ();
		return result;
	}
}

class MergeModelTest : public QObject
{
	Q_OBJECT
private slots:
	void modelsFollowEachOther ();
	void insertionShiftsLaterModels ();
	void removalRefreshesAfterSource ();
	void resetAndLayoutOfOneModel ();
	void removeModel ();
	void destroyedModelDropped ();
	void mimeDataMerged ();
	void headers ();
	void acceptsRow ();
	void setSourceModelThrows ();
	void flagsAndChildren ();
	void nestedRows ();
	void randomChanges_data ();
	void randomChanges ();
};

void MergeModelTest::modelsFollowEachOther ()
{
	// The sources are declared before the merge model and therefore outlive it.
	QStringListModel first { { "a", "b", "c" } };
	QStringListModel second { { "x", "y" } };
	Util::MergeModel model { { "Name" } };
	model.AddModel (&first);
	// A null model is ignored: the size checked below is 2, not 3.
	model.AddModel (nullptr);
	model.AddModel (&second);

	QCOMPARE (model.Size (), 2);
	QCOMPARE (Texts (model), (QStringList { "a", "b", "c", "x", "y" }));
	// The first model fills rows 0 to 2, so merged row 3 is row 0 of the second one, and its row 1
	// becomes 3 + 1 = 4.
	QCOMPARE (model.mapToSource (model.index (3, 0)), second.index (0));
	QCOMPARE (model.mapFromSource (second.index (1)), model.index (4, 0));

	int start = -1;
	QCOMPARE (*model.GetModelForRow (3, &start), &second);
	QCOMPARE (start, 3);
	// Row 5 is one past the end; the answer is the same as for a model that was not added.
	QVERIFY (model.GetModelForRow (5) == model.FindModel (nullptr));
	QCOMPARE (model.GetStartingRow (model.FindModel (&second)), 3);
	QCOMPARE (model.GetAllModels (), (QList<QAbstractItemModel*> { &first, &second }));
}

void MergeModelTest::insertionShiftsLaterModels ()
{
	QStringListModel first { { "a", "b", "c" } };
	QStringListModel second { { "x", "y" } };
	Util::MergeModel model { { "Name" } };
	model.AddModel (&first);
	model.AddModel (&second);

	// In the recorded signals, argument 0 is the parent, 1 the first row and 2 the last row.
	QSignalSpy inserted { &model, &QAbstractItemModel::rowsInserted };
	first.insertRows (1, 2);
	first.setData (first.index (1), "n1");
	first.setData (first.index (2), "n2");
	QCOMPARE (inserted.size (), 1);
	QCOMPARE (inserted.at (0).at (1).toInt (), 1);
	QCOMPARE (inserted.at (0).at (2).toInt (), 2);
	QCOMPARE (Texts (model), (QStringList { "a", "n1", "n2", "b", "c", "x", "y" }));
	// The first model now has five rows, so merged row 4 is its last one and the second model
	// starts at 5 instead of 3.
	QCOMPARE (model.mapToSource (model.index (4, 0)), first.index (4));
	QCOMPARE (model.mapToSource (model.index (5, 0)), second.index (0));

	second.insertRows (2, 1);
	// Row 2 of the second model lies at 5 + 2 = 7 in the merged one.
	QCOMPARE (inserted.at (1).at (1).toInt (), 7);
}

// Uses RecordListModel because its data follows the index's pointer: a source index kept from
// before a removal would show the old text instead of the moved row's.
void MergeModelTest::removalRefreshesAfterSource ()
{
	RecordListModel first { { "a", "b", "c", "d" } };
	RecordListModel second { { "x", "y", "z" } };
	Util::MergeModel model { { "Name" } };
	model.AddModel (&first);
	model.AddModel (&second);
	QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };

	second.removeRows (0, 1);
	QCOMPARE (Texts (model), (QStringList { "a", "b", "c", "d", "y", "z" }));
	// Removing b and c moves the start of the second model from 4 to 2, so z, its row 1, is
	// expected at merged row 3.
	first.removeRows (1, 2);
	QCOMPARE (Texts (model), (QStringList { "a", "d", "y", "z" }));
	QCOMPARE (model.mapToSource (model.index (1, 0)), first.index (1, 0));
	QCOMPARE (model.mapFromSource (second.index (1, 0)), model.index (3, 0));
}

// A sort or reset of one source must reach the merged model as removal and insertion of that
// source's rows alone, leaving the rows of its neighbour in place.
void MergeModelTest::resetAndLayoutOfOneModel ()
{
	QStandardItemModel first;
	for (const auto& text : { "c", "a", "b" })
		first.appendRow (new QStandardItem { text });
	QStringListModel second { { "x" } };
	Util::MergeModel model { { "Name" } };
	model.AddModel (&first);
	model.AddModel (&second);

	QSignalSpy removed { &model, &QAbstractItemModel::rowsRemoved };
	QSignalSpy inserted { &model, &QAbstractItemModel::rowsInserted };
	first.sort (0);
	QCOMPARE (Texts (model), (QStringList { "a", "b", "c", "x" }));
	QCOMPARE (removed.size (), 1);
	QCOMPARE (inserted.size (), 1);
	// The sort withdraws rows 0 to 2 in a single signal; x at row 3 is not part of it.
	QCOMPARE (removed.at (0).at (2).toInt (), 2);

	second.setStringList ({ "p", "q" });
	QCOMPARE (Texts (model), (QStringList { "a", "b", "c", "p", "q" }));
	// The reset takes x out at merged row 3 and puts p and q in at rows 3 and 4.
	QCOMPARE (removed.last ().at (1).toInt (), 3);
	QCOMPARE (inserted.last ().at (2).toInt (), 4);
}

void MergeModelTest::removeModel ()
{
	QStringListModel first { { "a", "b" } };
	QStringListModel second { { "x" } };
	Util::MergeModel model { { "Name" } };
	model.AddModel (&first);
	model.AddModel (&second);

	QSignalSpy removed { &model, &QAbstractItemModel::rowsRemoved };
	model.RemoveModel (&first);
	// The two rows of the first model are announced in separate signals, one per row.
	QCOMPARE (removed.size (), 2);
	QCOMPARE (Texts (model), (QStringList { "x" }));
	QCOMPARE (model.Size (), 1);

	// A removed source must no longer be listened to, so its new row leaves the merged count at 1.
	first.insertRows (0, 1);
	QCOMPARE (model.rowCount (), 1);

	// The expected message has to be announced before the call that logs it; the test fails if it
	// does not come.
	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "^void Velnor::Util::MergeModel::RemoveModel\\(QAbstractItemModel\\*\\) not found model" });
	model.RemoveModel (&first);
	QCOMPARE (model.Size (), 1);
}

void MergeModelTest::destroyedModelDropped ()
{
	auto first = new QStringListModel { { "a", "b" } };
	QStringListModel second { { "x" } };
	Util::MergeModel model { { "Name" } };
	model.AddModel (first);
	model.AddModel (&second);
	QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };

	// QObject sends destroyed () after the subclass destructors have run, so at that point the
	// source can no longer be asked for its rows. The merged model has to drop them from what it
	// already knows, while the tester watches.
	delete first;
	QCOMPARE (model.rowCount (), 1);
	QCOMPARE (model.Size (), 1);
	QCOMPARE (Texts (model), (QStringList { "x" }));
	// The second model now starts at row 0, so x, pushed down to its row 1, is also merged row 1.
	second.insertRows (0, 1);
	QCOMPARE (model.mapToSource (model.index (1, 0)), second.index (1));
}

void MergeModelTest::mimeDataMerged ()
{
	UrlModel first { { "a", "b" }, { "text/uri-list", "x-own" } };
	UrlModel second { { "x" }, { "text/plain", "text/uri-list", "x-own" } };
	Util::MergeModel model { { "Name" } };
	model.AddModel (&first);
	model.AddModel (&second);

	// Types come in the order in which the models first name them, each once: the second model
	// adds only text/plain.
	QCOMPARE (model.mimeTypes (), (QStringList { "text/uri-list", "x-own", "text/plain" }));
	// No indexes give a null result, not an empty object.
	QVERIFY (!model.mimeData ({}));

	// The indexes mix both models and are out of row order: b, x, a. URLs are gathered in this
	// order, while for other formats the first one to supply data wins, so x-own holds b and the
	// text is x, since the first model offers no plain text.
	std::unique_ptr<QMimeData> data { model.mimeData ({ model.index (1, 0), model.index (2, 0), model.index (0, 0) }) };
	QVERIFY (data);
	QCOMPARE (data->urls (), (QList<QUrl> {
			QUrl { "https://example.org/b" },
			QUrl { "https://example.org/x" },
			QUrl { "https://example.org/a" } }));
	QCOMPARE (data->data ("x-own"), QByteArray { "b" });
	QCOMPARE (data->text (), QString { "x" });
}

void MergeModelTest::headers ()
{
	// The five source columns are cut down to the two headers: the column count follows the header
	// list.
	QStandardItemModel source { 2, 5 };
	Util::MergeModel model { { "One", "Two" } };
	model.AddModel (&source);

	QCOMPARE (model.columnCount (), 2);
	QCOMPARE (model.headerData (1, Qt::Horizontal).toString (), QString { "Two" });
	QVERIFY (!model.headerData (2, Qt::Horizontal).isValid ());
	QVERIFY (!model.headerData (0, Qt::Vertical).isValid ());
	QVERIFY (!model.headerData (0, Qt::Horizontal, Qt::ToolTipRole).isValid ());

	model.SetHeaders ({ "Only" });
	QCOMPARE (model.columnCount (), 1);
}

void MergeModelTest::acceptsRow ()
{
	QStringListModel source { { "0", "1", "2", "3", "4" } };
	EvenRows even { { "Name" } };
	even.AddModel (&source);
	// RowCount applies AcceptsRow and counts rows 0, 2 and 4, while rowCount still exposes all
	// five rows.
	QCOMPARE (even.RowCount (&source), 3);
	QCOMPARE (even.rowCount (), 5);

	Util::MergeModel plain { { "Name" } };
	plain.AddModel (&source);
	QCOMPARE (plain.RowCount (&source), 5);
	// An unknown model counts as having no rows.
	QCOMPARE (plain.RowCount (nullptr), 0);
}

void MergeModelTest::setSourceModelThrows ()
{
	Util::MergeModel model { {} };
	QStringListModel source;
	try
	{
		model.setSourceModel (&source);
		// Reached only if nothing was thrown; QFAIL records the failure and returns.
		QFAIL ("no exception");
	}
	catch (const std::runtime_error& e)
	{
		QCOMPARE (QString { e.what () }, QString { "You should not set source model via setSourceModel()" });
	}
}

void MergeModelTest::flagsAndChildren ()
{
	QStandardItemModel source;
	const auto parent = new QStandardItem { "p" };
	parent->appendRow ({ new QStandardItem { "c" }, new QStandardItem { "c/1" } });
	source.appendRow ({ parent, new QStandardItem { "p/1" } });
	Util::MergeModel model { { "One", "Two" } };
	model.AddModel (&source);

	// The root accepts drops and has no other flag, whereas real items pass on the flags of their
	// source.
	QCOMPARE (model.flags ({}), Qt::ItemIsDropEnabled);
	QCOMPARE (model.flags (model.index (0, 0)), parent->flags ());

	// Children hang under column 0 only. Column 1 of the same row has none, yet the child row can
	// be read in both columns.
	const auto& second = model.index (0, 1);
	QCOMPARE (second.data ().toString (), QString { "p/1" });
	QCOMPARE (model.rowCount (second), 0);
	QVERIFY (!model.index (0, 0, second).isValid ());
	QCOMPARE (model.index (0, 1, model.index (0, 0)).data ().toString (), QString { "c/1" });
}

void MergeModelTest::nestedRows ()
{
	QStandardItemModel first;
	const auto parent = new QStandardItem { "p" };
	for (const auto& text : { "a", "b", "c" })
		parent->appendRow (new QStandardItem { text });
	first.appendRow (parent);
	QStringListModel second { { "x" } };
	Util::MergeModel model { { "Name" } };
	model.AddModel (&first);
	model.AddModel (&second);
	QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };

	// This index is used again after each later step; that works because these steps change rows
	// below it and leave the top-level rows alone.
	const auto& merged = model.index (0, 0);
	QCOMPARE (Texts (model, merged), (QStringList { "a", "b", "c" }));
	QCOMPARE (model.parent (model.index (2, 0, merged)), merged);

	parent->insertRow (1, new QStandardItem { "n" });
	QCOMPARE (Texts (model, merged), (QStringList { "a", "n", "b", "c" }));
	// After n went in at row 1, c stands at source row 3 and must map to row 3 under the merged
	// parent.
	QCOMPARE (model.mapFromSource (parent->child (3)->index ()), model.index (3, 0, merged));

	parent->removeRows (0, 2);
	QCOMPARE (Texts (model, merged), (QStringList { "b", "c" }));

	// Removing a and n made b the first child. It now gets two further levels, d under b and e
	// under d.
	const auto deep = parent->child (0);
	deep->appendRow (new QStandardItem { "d" });
	deep->child (0)->appendRow (new QStandardItem { "e" });
	// The spy starts after the rows are built, so it records just the signal for the text change.
	QSignalSpy changed { &model, &QAbstractItemModel::dataChanged };
	deep->child (0)->setText ("d2");
	const auto& mergedDeep = model.index (0, 0, merged);
	QCOMPARE (changed.size (), 1);
	QCOMPARE (changed.at (0).at (0).toModelIndex (), model.index (0, 0, mergedDeep));
	QCOMPARE (Texts (model, mergedDeep), (QStringList { "d2" }));
	// The change of d must leave its own child reachable.
	QCOMPARE (Texts (model, model.index (0, 0, mergedDeep)), (QStringList { "e" }));
}

void MergeModelTest::randomChanges_data ()
{
	QTest::addColumn<quint32> ("seed");
	// The seed also names the data row, so a failing sequence can be repeated alone.
	for (quint32 seed : { 1, 2, 3, 4, 5, 6 })
		QTest::newRow (QByteArray::number (seed)) << seed;
}

void MergeModelTest::randomChanges ()
{
	QFETCH (quint32, seed);

	QStandardItemModel first;
	QStandardItemModel second;
	Util::MergeModel model { { "One", "Two" } };
	model.AddModel (&first);
	model.AddModel (&second);
	// Attached before Fill, so that the first insertions into the empty sources are checked too.
	QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };

	Test::ModelMutator one { first, seed, false };
	// A different seed keeps the two sources from changing in step with each other.
	Test::ModelMutator two { second, seed + 100, false };
	one.Fill (3);
	two.Fill (3);
	QRandomGenerator rng { seed };
	// The tester reports failures without leaving this function, so the loop asks for them and
	// stops at the first bad step.
	for (int i = 0; i < 300 && !QTest::currentTestFailed (); ++i)
	{
		(rng.bounded (2) ? one : two).Step ();

		// Views ask for nested rows: make a few of them known.
		for (int r = 0; r < model.rowCount (); r += 3)
			model.index (0, 0, model.index (r, 0));

		QCOMPARE (model.rowCount (), first.rowCount () + second.rowCount ());
		for (int r = 0; r < model.rowCount (); ++r)
		{
			// Rows below the first model's count belong to it; the rest are reduced by that count.
			// With 4 rows in the first model, merged row 6 is row 2 of the second.
			const auto& source = r < first.rowCount () ?
					first.index (r, 0) :
					second.index (r - first.rowCount (), 0);
			QCOMPARE (model.index (r, 0).data (), source.data ());
		}
	}
}

QTEST_MAIN (MergeModelTest)
#include "mergemodeltest.moc"
