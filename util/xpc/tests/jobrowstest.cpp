/*
 * Pins down the job row helpers: InitJobHolderRow marks a row of items and stores a
 * ProcessStateInfo, and SetJobHolderProgress then updates that info and the visible text. The
 * state lives in the third item, index 2, so the rows of 2 and 0 items tried here are left
 * untouched with a warning. Rows handed to a QStandardItemModel are owned by it, the others by the
 * test.
 */
#include <QtTest>
#include <QStandardItem>
#include <interfaces/ijobholder.h>
#include <util/xpc/jobholderrow.h>

using namespace Velnor;

namespace
{
	// The items have no owner yet: append the row to a model or delete them by hand.
	QList<QStandardItem*> MakeRow (int size)
	{
		QList<QStandardItem*> row;
		for (int i = 0; i < size; ++i)
			row << new QStandardItem { "item " + QString::number (i) };
		return row;
	}

	// Yields a default-constructed info when the item has nothing under role 364, so it can't tell
	// missing data from unset fields.
	ProcessStateInfo GetInfo (QStandardItem *item)
	{
		return item->data (364).value<ProcessStateInfo> ();
	}
}

class JobRowsTest : public QObject
{
	Q_OBJECT
private slots:
	void rolesAndTypes ();
	void initRow ();
	void progressText_data ();
	void progressText ();
	void itemFormOnBareItem ();
	void shortRowIgnored ();
};

void JobRowsTest::rolesAndTypes ()
{
	// The tests below read the roles by number, so a change in the numbering shows here by name.
	QCOMPARE (static_cast<int> (JobHolderRowRole), 362);
	QCOMPARE (static_cast<int> (ProcessStateRole), 364);
	QCOMPARE (static_cast<int> (ProcessProgressRow), 3);
}

void JobRowsTest::initRow ()
{
	QStandardItemModel model;
	const auto& row = MakeRow (4);
	Util::InitJobHolderRow (row);
	// From here the model owns the items and deletes them when the test ends; row keeps plain
	// pointers.
	model.appendRow (row);

	for (const auto item : row)
	{
		QVERIFY (!item->isEditable ());
		const auto& kind = item->data (362);
		QCOMPARE (QMetaType::typeName (kind.userType ()), "Velnor::JobHolderRow");
		QCOMPARE (kind.value<JobHolderRow> (), ProcessProgressRow);
	}

	const auto& state = row.at (2)->data (364);
	QCOMPARE (QMetaType::typeName (state.userType ()), "Velnor::ProcessStateInfo");
	const auto& info = state.value<ProcessStateInfo> ();
	QCOMPARE (info.Done_, 0);
	QCOMPARE (info.Total_, 0);
	QCOMPARE (info.Flags_, 0);
	// An initialized row starts with state 1, unlike the bare item in itemFormOnBareItem(), which
	// has 0.
	QCOMPARE (info.State_, 1);
	QVERIFY (!row.at (1)->data (364).isValid ());
}

void JobRowsTest::progressText_data ()
{
	QTest::addColumn<QString> ("text");
	QTest::addColumn<qint64> ("done");
	QTest::addColumn<qint64> ("total");
	QTest::addColumn<QString> ("shown");

	QTest::newRow ("both markers") << "%1 of %2" << qint64 { 3 } << qint64 { 10 } << "3 of 10";
	QTest::newRow ("swapped markers") << "%2 total, %1 done" << qint64 { 1 } << qint64 { 2 } << "2 total, 1 done";
	// Without both markers the text is shown as it is: "%1 done" keeps its marker even though done
	// is 5.
	QTest::newRow ("only one marker") << "%1 done" << qint64 { 5 } << qint64 { 6 } << "%1 done";
	QTest::newRow ("no marker") << "working" << qint64 { 5 } << qint64 { 6 } << "working";
	QTest::newRow ("done above total") << "%1 of %2" << qint64 { 12 } << qint64 { 10 } << "12 of 10";
	// Both values exceed 32 bits (2^32 is 4294967296), so a narrowing to int would show.
	QTest::newRow ("large") << "%1/%2" << qint64 { 5000000000LL } << qint64 { 6000000000LL } << "5000000000/6000000000";
}

void JobRowsTest::progressText ()
{
	QFETCH (QString, text);
	QFETCH (qint64, done);
	QFETCH (qint64, total);
	QFETCH (QString, shown);

	QStandardItemModel model;
	const auto& row = MakeRow (3);
	Util::InitJobHolderRow (row);
	model.appendRow (row);

	Util::SetJobHolderProgress (row, done, total, text);
	QCOMPARE (row.at (2)->text (), shown);

	const auto& info = GetInfo (row.at (2));
	QCOMPARE (info.Done_, done);
	QCOMPARE (info.Total_, total);
	QCOMPARE (info.Flags_, 0);
	QCOMPARE (info.State_, 1);
}

void JobRowsTest::itemFormOnBareItem ()
{
	QStandardItem item;
	// The item overload is called without a text here, and needs neither a model nor an earlier
	// InitJobHolderRow().
	Util::SetJobHolderProgress (&item, 7, 9);
	const auto& info = GetInfo (&item);
	QCOMPARE (info.Done_, 7);
	QCOMPARE (info.Total_, 9);
	QCOMPARE (info.Flags_, 0);
	QCOMPARE (info.State_, 0);
}

void JobRowsTest::shortRowIgnored ()
{
	const auto& row = MakeRow (2);

	// The expected message must be set before the call and match in full; the 2 at its end is the
	// row size.
	QTest::ignoreMessage (QtWarningMsg, "void Velnor::Util::InitJobHolderRow(const QList<QStandardItem*>&) ignoring an incomplete row 2");
	Util::InitJobHolderRow (row);
	QVERIFY (row.at (0)->isEditable ());
	QVERIFY (!row.at (0)->data (362).isValid ());

	QTest::ignoreMessage (QtWarningMsg, "void Velnor::Util::SetJobHolderProgress(const QList<QStandardItem*>&, qint64, qint64, const QString&) ignoring an incomplete row 2");
	Util::SetJobHolderProgress (row, 1, 2, "%1 of %2");
	QCOMPARE (row.at (1)->text (), QString { "item 1" });

	QTest::ignoreMessage (QtWarningMsg, "void Velnor::Util::SetJobHolderProgress(const QList<QStandardItem*>&, qint64, qint64, const QString&) ignoring an incomplete row 0");
	Util::SetJobHolderProgress (QList<QStandardItem*> {}, 1, 2, "%1 of %2");

	// No model took these items, so they are freed here.
	qDeleteAll (row);
}

QTEST_GUILESS_MAIN (JobRowsTest)

#include "jobrowstest.moc"
