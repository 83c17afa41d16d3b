/*
 * Checks FlatToFoldersProxyModel, which shows the rows of a flat source as children of folders,
 * one folder for each tag in use. Most tests start from a fixture joining a fake tags manager, a
 * source that records drags and drops, and the proxy, then change the source and compare folders
 * and their items. Because a row with several tags appears several times, mapping from the source
 * gives a list while mapping back gives one index. The last test drives random changes and
 * compares the number of shown items with the number the tags call for.
 */
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QStandardItemModel>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/faketagsmanager.h>
#include <util/models/flattofoldersproxymodel.h>
#include <tests/support/modelmutator.h>

using namespace Velnor;

namespace
{
	/** Records what the proxy hands on for drags and drops. */
	class RecordingSource : public QStandardItemModel
	{
	public:
		// Mutable because mimeData is const but has to record its argument.
		mutable QModelIndexList DraggedIndexes_;

		QMap<QString, QByteArray> DroppedData_;
		// Starts at 0, so the -1 expected by the drop test can only come from a real call.
		int DropRow_ = 0;
		int DropColumn_ = 0;
		QModelIndex DropParent_;

		using QStandardItemModel::QStandardItemModel;

		QMimeData* mimeData (const QModelIndexList& indexes) const override
		{
			DraggedIndexes_ = indexes;
			return QStandardItemModel::mimeData (indexes);
		}

		bool dropMimeData (const QMimeData *data, Qt::DropAction, int row, int column, const QModelIndex& parent) override
		{
			DroppedData_.clear ();
			// The bytes are copied out, so the test can read them even if the data object does not
			// outlive the call.
			for (const auto& format : data->formats ())
				DroppedData_ [format] = data->data (format);
			DropRow_ = row;
			DropColumn_ = column;
			DropParent_ = parent;
			// Reports success without inserting anything, so a drop leaves the source rows as they
			// were.
			return true;
		}
	};

	QStandardItem* AddRow (QStandardItemModel& source, const QString& name, const QStringList& tags)
	{
		const auto item = new QStandardItem { name };
		// Tags are set before the row is appended, so the proxy already sees them in the insertion
		// signal.
		item->setData (tags, TagsListRole);
		// The second column lets tests check that columns survive the mapping.
		source.appendRow ({ item, new QStandardItem { name + "/1" } });
		return item;
	}

	QStringList Folders (const QAbstractItemModel& model)
	{
		QStringList result;
		for (int i = 0; i < model.rowCount (); ++i)
			result << model.index (i, 0).data (TagsListRole).toString ();
		// Reads the tag id and not the shown name, so the result can be compared with the planted
		// ids.
		return result;
	}

	QStringList ItemsOf (const QAbstractItemModel& model, int folder)
	{
		QStringList result;
		const auto& parent = model.index (folder, 0);
		for (int i = 0; i < model.rowCount (parent); ++i)
			result << model.index (i, 0, parent).data ().toString ();
		return result;
	}

	struct Fixture
	{
		// Declared first because the two tags below are planted through it during construction.
		TestSupport::FakeCoreProxy Proxy_;
		const QString A_ = Proxy_.GetFakeTagsManager ()->Plant ("alpha");
		const QString B_ = Proxy_.GetFakeTagsManager ()->Plant ("beta");
		// Declared before the proxy, so it is destroyed after it.
		RecordingSource Source_;
		Util::FlatToFoldersProxyModel Model_;

		Fixture ()
		{
			Model_.SetTagsManager (Proxy_.GetTagsManager ());
			// The source is still empty, so rows added by a test arrive as insertions.
			Model_.SetSourceModel (&Source_);
		}
	};
}

class FlatToFoldersProxyModelTest : public QObject
{
	Q_OBJECT
private slots:
	void rowUnderEachTag ();
	void folderNames ();
	void tagChangeMovesRow ();
	void otherChangeReachesEveryFolder ();
	void lastRowTakesFolder ();
	void sourceResetRebuilds ();
	void nullSource ();
	void drop_data ();
	void drop ();
	void dragFolder ();
	void flagsAndColumns ();
	void disabledRowsFollowed ();
	void silentTagChangeThenRemoval ();
	void childRowsOfSourceIgnored ();
	void rowsBeforeColumns ();
	void randomChanges_data ();
	void randomChanges ();
};

void FlatToFoldersProxyModelTest::rowUnderEachTag ()
{
	Fixture f;
	const auto row = AddRow (f.Source_, "one", { f.B_, f.A_ });
	// Folders follow the order in which tags are first met, here beta before alpha, and are not
	// sorted.
	QCOMPARE (Folders (f.Model_), (QStringList { f.B_, f.A_ }));

	const auto& mapped = f.Model_.MapFromSource (row->index ());
	QCOMPARE (mapped.size (), 2);
	QCOMPARE (mapped.at (0).parent (), f.Model_.index (0, 0));
	QCOMPARE (mapped.at (1).parent (), f.Model_.index (1, 0));
	QCOMPARE (f.Model_.MapToSource (mapped.at (1)), row->index ());
	QCOMPARE (f.Model_.index (0, 1, f.Model_.index (0, 0)).data ().toString (), QString { "one/1" });
	// A folder exists only in the proxy, so it has no source index.
	QVERIFY (!f.Model_.MapToSource (f.Model_.index (0, 0)).isValid ());
}

void FlatToFoldersProxyModelTest::folderNames ()
{
	Fixture f;
	AddRow (f.Source_, "tagged", { f.A_ });
	AddRow (f.Source_, "plain", {});
	// A row without tags still needs a place and gets a folder of its own.
	AddRow (f.Source_, "lost", { "{00000000-0000-0000-0000-000000000001}" });

	QCOMPARE (f.Model_.index (0, 0).data ().toString (), QString { "alpha" });
	QCOMPARE (f.Model_.index (1, 0).data ().toString (), QString { "untagged" });
	QCOMPARE (f.Model_.index (1, 0).data (TagsListRole).toString (), QString {});
	// The id was never planted, so the manager has no name for it; the row is shown all the same.
	QCOMPARE (f.Model_.index (2, 0).data ().toString (), QString { "<unknown tag>" });
	QVERIFY (!f.Model_.index (0, 0).data (Qt::DecorationRole).isValid ());
}

void FlatToFoldersProxyModelTest::tagChangeMovesRow ()
{
	Fixture f;
	AddRow (f.Source_, "keep", { f.B_ });
	const auto row = AddRow (f.Source_, "mover", { f.A_ });
	QCOMPARE (Folders (f.Model_), (QStringList { f.B_, f.A_ }));

	// The row stays under alpha and gains a second folder, which is appended at the end.
	row->setData (QStringList { f.A_, "{00000000-0000-0000-0000-000000000002}" }, TagsListRole);
	QCOMPARE (Folders (f.Model_), (QStringList { f.B_, f.A_, "{00000000-0000-0000-0000-000000000002}" }));

	row->setData (QStringList { f.B_ }, TagsListRole);
	// Both folders the row leaves had no other row, so they go with it, while beta only gains an
	// item.
	QCOMPARE (Folders (f.Model_), (QStringList { f.B_ }));
	QCOMPARE (ItemsOf (f.Model_, 0), (QStringList { "keep", "mover" }));
}

void FlatToFoldersProxyModelTest::otherChangeReachesEveryFolder ()
{
	Fixture f;
	const auto row = AddRow (f.Source_, "one", { f.A_, f.B_ });

	QSignalSpy changed { &f.Model_, &QAbstractItemModel::dataChanged };
	row->setText ("renamed");
	// One change in the source becomes two signals, since the row is shown under two folders.
	QCOMPARE (changed.size (), 2);
	QSet<QModelIndex> parents;
	for (const auto& args : changed)
	{
		const auto& topLeft = args.at (0).toModelIndex ();
		const auto& bottomRight = args.at (1).toModelIndex ();
		QCOMPARE (topLeft.column (), 0);
		// The signal spans both columns although only the first one changed.
		QCOMPARE (bottomRight.column (), 1);
		QCOMPARE (topLeft.data ().toString (), QString { "renamed" });
		// Collected as a set, so the order in which folders are told does not matter.
		parents << topLeft.parent ();
	}
	QCOMPARE (parents, (QSet<QModelIndex> { f.Model_.index (0, 0), f.Model_.index (1, 0) }));
}

void FlatToFoldersProxyModelTest::lastRowTakesFolder ()
{
	Fixture f;
	AddRow (f.Source_, "one", { f.A_ });
	AddRow (f.Source_, "two", { f.A_, f.B_ });
	f.Source_.removeRow (1);
	// Beta held only "two" and disappears; alpha still holds "one" and stays until that goes as
	// well.
	QCOMPARE (Folders (f.Model_), (QStringList { f.A_ }));
	QCOMPARE (ItemsOf (f.Model_, 0), (QStringList { "one" }));
	f.Source_.removeRow (0);
	QCOMPARE (f.Model_.rowCount (), 0);
}

void FlatToFoldersProxyModelTest::sourceResetRebuilds ()
{
	Fixture f;
	AddRow (f.Source_, "one", { f.A_ });

	QSignalSpy removed { &f.Model_, &QAbstractItemModel::rowsRemoved };
	f.Source_.clear ();
	AddRow (f.Source_, "x", { f.B_ });
	AddRow (f.Source_, "y", { f.A_, f.B_ });
	// Only the clearing removes anything: the single folder goes in one step, and the later
	// insertions add no removal.
	QCOMPARE (removed.size (), 1);
	// Beta now comes first, because "x" is the first row after the clearing; the earlier order is
	// forgotten.
	QCOMPARE (Folders (f.Model_), (QStringList { f.B_, f.A_ }));
	QCOMPARE (ItemsOf (f.Model_, 0), (QStringList { "x", "y" }));
}

void FlatToFoldersProxyModelTest::nullSource ()
{
	Fixture f;
	AddRow (f.Source_, "one", { f.A_ });
	f.Model_.SetSourceModel (nullptr);
	QCOMPARE (f.Model_.rowCount (), 0);
	QCOMPARE (f.Model_.columnCount (), 0);
	QMimeData data;
	// Without a source there is nowhere to pass the drop on to, so it is refused.
	QVERIFY (!f.Model_.dropMimeData (&data, Qt::CopyAction, -1, -1, {}));
	// The former source still exists, but its new rows must no longer reach the proxy.
	AddRow (f.Source_, "two", { f.A_ });
	QCOMPARE (f.Model_.rowCount (), 0);
}

void FlatToFoldersProxyModelTest::drop_data ()
{
	QTest::addColumn<int> ("folder");
	QTest::addColumn<int> ("item");
	QTest::addColumn<bool> ("tagged");
	QTest::addColumn<QByteArray> ("tag");

	// "A" is a placeholder, because the real id is known only once the fixture has planted the
	// tag; drop() replaces it.
	QTest::newRow ("folder") << 0 << -1 << true << QByteArray { "A" };
	// A drop on an item counts as a drop on the folder around it.
	QTest::newRow ("item") << 0 << 0 << true << QByteArray { "A" };
	// The tag format is present but empty here, whereas a drop on empty space carries no tag
	// format at all.
	QTest::newRow ("untagged folder") << 1 << -1 << true << QByteArray {};
	QTest::newRow ("empty space") << -1 << -1 << false << QByteArray {};
}

void FlatToFoldersProxyModelTest::drop ()
{
	QFETCH (int, folder);
	QFETCH (int, item);
	QFETCH (bool, tagged);
	QFETCH (QByteArray, tag);

	Fixture f;
	// The order fixes the folder numbers used in the data table: 0 is alpha, 1 is untagged.
	AddRow (f.Source_, "one", { f.A_ });
	AddRow (f.Source_, "two", {});

	QModelIndex target;
	if (folder >= 0)
		target = f.Model_.index (folder, 0);
	// The target so far is the folder, which becomes the parent of the item.
	if (item >= 0)
		target = f.Model_.index (item, 0, target);

	QMimeData data;
	data.setText ("dropped");
	// Row 3 and column 1 are given on purpose: a place inside a folder means nothing in the flat
	// source, so they must arrive as -1.
	QVERIFY (f.Model_.dropMimeData (&data, Qt::CopyAction, 3, 1, target));

	QCOMPARE (f.Source_.DroppedData_.value ("text/plain"), QByteArray { "dropped" });
	QCOMPARE (f.Source_.DroppedData_.contains ("x-velnor/tag"), tagged);
	if (tag == "A")
		tag = f.A_.toLatin1 ();
	QCOMPARE (f.Source_.DroppedData_.value ("x-velnor/tag"), tag);
	QCOMPARE (f.Source_.DropRow_, -1);
	QCOMPARE (f.Source_.DropColumn_, -1);
	QVERIFY (!f.Source_.DropParent_.isValid ());
	// The caller's data must stay unchanged, so the tag has to travel on a separate object.
	QVERIFY (!data.hasFormat ("x-velnor/tag"));
}

void FlatToFoldersProxyModelTest::dragFolder ()
{
	Fixture f;
	const auto one = AddRow (f.Source_, "one", { f.A_ });
	AddRow (f.Source_, "two", { f.B_ });
	const auto three = AddRow (f.Source_, "three", { f.A_ });

	// The caller owns the returned object, hence the smart pointer.
	std::unique_ptr<QMimeData> data { f.Model_.mimeData ({ f.Model_.index (0, 0) }) };
	QVERIFY (data);
	// Dragging a folder stands for dragging its rows: "one" and "three" are handed on, while "two"
	// from the other folder is not.
	QCOMPARE (f.Source_.DraggedIndexes_, (QModelIndexList { one->index (), three->index () }));

	// A dragged item maps to just its own source row.
	data.reset (f.Model_.mimeData ({ f.Model_.index (0, 0, f.Model_.index (1, 0)) }));
	QCOMPARE (f.Source_.DraggedIndexes_.size (), 1);
	QCOMPARE (f.Source_.DraggedIndexes_.at (0).data ().toString (), QString { "two" });
}

void FlatToFoldersProxyModelTest::flagsAndColumns ()
{
	Fixture f;
	AddRow (f.Source_, "one", { f.A_ });

	const auto& folder = f.Model_.index (0, 0);
	QCOMPARE (static_cast<int> (f.Model_.flags (folder)), 45);
	// Empty space accepts drops, in line with the untagged drop case above.
	QCOMPARE (f.Model_.flags ({}), Qt::ItemIsDropEnabled);
	// Items take their flags from the source row, unlike folders, which have no such row.
	QCOMPARE (f.Model_.flags (f.Model_.index (0, 0, folder)), f.Source_.item (0)->flags ());

	// The source has two columns, so a folder gets a second cell too, but it is blank and children
	// hang only from column 0.
	const auto& folderSecond = f.Model_.index (0, 1);
	QVERIFY (folderSecond.isValid ());
	QVERIFY (!folderSecond.data ().isValid ());
	QCOMPARE (f.Model_.rowCount (folderSecond), 0);
	QVERIFY (!f.Model_.index (0, 0, folderSecond).isValid ());
	QCOMPARE (f.Model_.rowCount (f.Model_.index (0, 0, folder)), 0);
}

void FlatToFoldersProxyModelTest::disabledRowsFollowed ()
{
	Fixture f;
	const auto row = AddRow (f.Source_, "off", { f.A_ });
	// A row that cannot be used or selected still has to follow its tags into another folder.
	row->setEnabled (false);
	row->setSelectable (false);

	row->setData (QStringList { f.B_ }, TagsListRole);
	QCOMPARE (Folders (f.Model_), (QStringList { f.B_ }));
}

void FlatToFoldersProxyModelTest::silentTagChangeThenRemoval ()
{
	Fixture f;
	AddRow (f.Source_, "keep", { f.B_ });
	const auto row = AddRow (f.Source_, "one", { f.A_ });

	// The source forgets to tell: the row's tags now name a folder that is not there.
	f.Source_.blockSignals (true);
	row->setData (QStringList { "{00000000-0000-0000-0000-000000000003}" }, TagsListRole);
	f.Source_.blockSignals (false);

	// Set before the lookup that causes the warning; the test also fails if the warning never
	// comes.
	QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "could not find folder for tag" });
	QCOMPARE (f.Model_.MapFromSource (row->index ()).size (), 0);
	// The removal has to find the row where it was placed and not where its tags now point, or the
	// alpha folder would be left behind.
	f.Source_.removeRow (1);
	QCOMPARE (Folders (f.Model_), (QStringList { f.B_ }));
}

void FlatToFoldersProxyModelTest::childRowsOfSourceIgnored ()
{
	Fixture f;
	const auto row = AddRow (f.Source_, "one", { f.A_ });
	const auto child = new QStandardItem { "child" };
	child->setData (QStringList { f.B_ }, TagsListRole);
	row->appendRow (child);
	// The child's beta tag creates no folder, because only top-level rows are sorted.
	QCOMPARE (Folders (f.Model_), (QStringList { f.A_ }));
	// This is row 0 under an item; mistaking it for top-level row 0 would drop "one".
	row->removeRow (0);
	QCOMPARE (ItemsOf (f.Model_, 0), (QStringList { "one" }));
}

void FlatToFoldersProxyModelTest::rowsBeforeColumns ()
{
	// A cleared source has no columns: its new rows have no index until they get data.
	Fixture f;
	f.Source_.clear ();
	f.Source_.insertRows (0, 2);
	QCOMPARE (f.Model_.rowCount (), 0);

	const auto item = new QStandardItem { "one" };
	item->setData (QStringList { f.A_ }, TagsListRole);
	// Only row 1 receives an item, so it alone appears and row 0 stays unlisted.
	f.Source_.setItem (1, 0, item);
	QCOMPARE (Folders (f.Model_), (QStringList { f.A_ }));
	QCOMPARE (ItemsOf (f.Model_, 0), (QStringList { "one" }));

	// The range covers one row that is shown and one that never was.
	f.Source_.removeRows (0, 2);
	QCOMPARE (f.Model_.rowCount (), 0);
}

void FlatToFoldersProxyModelTest::randomChanges_data ()
{
	QTest::addColumn<quint32> ("seed");
	// The seed is the name of the data row, which makes a failing run repeatable.
	for (quint32 seed : { 1, 2, 3, 4, 5, 6 })
		QTest::newRow (QByteArray::number (seed)) << seed;
}

void FlatToFoldersProxyModelTest::randomChanges ()
{
	QFETCH (quint32, seed);

	QStandardItemModel source;
	Util::FlatToFoldersProxyModel model;
	// No tags manager is set, so the folders have to work without one.
	model.SetSourceModel (&source);
	QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };

	Test::ModelMutator mutator { source, seed, true };
	mutator.Fill (5);
	// The comparison below leaves the function when it fails, but failures raised by the tester do
	// not, so the loop tests for them.
	for (int i = 0; i < 300 && !QTest::currentTestFailed (); ++i)
	{
		mutator.Step ();

		// Every source row is shown once under each of its tags.
		int items = 0;
		for (int f = 0; f < model.rowCount (); ++f)
			items += model.rowCount (model.index (f, 0));
		// A row without tags counts as one because it sits in the untagged folder: rows with 2, 0
		// and 1 tags give 2 + 1 + 1 = 4.
		int expected = 0;
		for (int r = 0; r < source.rowCount (); ++r)
			expected += std::max (1, source.index (r, 0).data (TagsListRole).toStringList ().size ());
		QCOMPARE (items, expected);
	}
}

QTEST_MAIN (FlatToFoldersProxyModelTest)
#include "flattofoldersproxymodeltest.moc"
