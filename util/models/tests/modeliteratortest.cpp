/*
 * Checks an iterator that walks a model's indexes by rows or by columns. The tests move it over a
 * 3 by 4 table or below a tree item, then compare its position, the index it yields and its
 * equality with other iterators. Positions are plain numbers that may leave the table; only
 * dereferencing then gives an invalid index.
 */
#include <QtTest>
#include <QStandardItemModel>
#include <util/models/modeliterator.h>

using namespace Velnor;
using Util::ModelIterator;

class ModelIteratorTest : public QObject
{
	Q_OBJECT

	QStandardItemModel Model_ { 3, 4 };
private slots:
	void rowsDifferenceAndEquality ();
	void columnsKeepRow ();
	void directionNotCompared ();
	void postfixAndCompound ();
	void unknownDirectionStepsRow ();
	void underParent ();
};

void ModelIteratorTest::rowsDifferenceAndEquality ()
{
	ModelIterator begin { &Model_, 0, 0, ModelIterator::Direction::Rows };
	// Row 3 is one past the last row, as usual for an end iterator.
	const ModelIterator end { &Model_, 3, 0, ModelIterator::Direction::Rows };
	QCOMPARE (end - begin, 3);
	QVERIFY (!(*end).isValid ());
	QCOMPARE (*begin, Model_.index (0, 0));

	++begin;
	++begin;
	QVERIFY (begin != end);
	++begin;
	QVERIFY (begin == end);
}

void ModelIteratorTest::columnsKeepRow ()
{
	ModelIterator it { &Model_, 1, 0, ModelIterator::Direction::Columns };
	++it;
	++it;
	QCOMPARE (it.GetRow (), 1);
	QCOMPARE (it.GetCol (), 2);
	QCOMPARE (*it, Model_.index (1, 2));
	--it;
	QCOMPARE (it.GetCol (), 1);
}

// Equality looks at model and position. Iterators at (1, 1) are equal even if one walks rows and
// the other columns, but not if their models differ.
void ModelIteratorTest::directionNotCompared ()
{
	const ModelIterator rows { &Model_, 1, 1, ModelIterator::Direction::Rows };
	const ModelIterator cols { &Model_, 1, 1, ModelIterator::Direction::Columns };
	QVERIFY (rows == cols);

	QStandardItemModel other { 3, 4 };
	QVERIFY (rows != ModelIterator (&other, 1, 1));
}

void ModelIteratorTest::postfixAndCompound ()
{
	// Without a direction the iterator walks rows.
	ModelIterator it { &Model_, 0, 0 };
	const auto old = it++;
	QCOMPARE (old.GetRow (), 0);
	QCOMPARE (it.GetRow (), 1);
	QCOMPARE ((it--).GetRow (), 1);
	QCOMPARE (it.GetRow (), 0);

	// Steps are not clamped to the table: 0 + 5 - 7 = -2, and adding -1 gives -3.
	it += 5;
	QCOMPARE (it.GetRow (), 5);
	it -= 7;
	QCOMPARE (it.GetRow (), -2);
	it += -1;
	QCOMPARE (it.GetRow (), -3);
	QCOMPARE (it.GetIncrementable (), -3);
	QVERIFY (!(*it).isValid ());
}

void ModelIteratorTest::unknownDirectionStepsRow ()
{
	// 7 is not a known direction; the iterator warns and falls back to the row.
	ModelIterator it { &Model_, 0, 0, static_cast<ModelIterator::Direction> (7) };
	QTest::ignoreMessage (QtWarningMsg, "int& Velnor::Util::ModelIterator::GetIncrementable() unknown direction");
	++it;
	QTest::ignoreMessage (QtWarningMsg, "int& Velnor::Util::ModelIterator::GetIncrementable() unknown direction");
	++it;
	// The difference uses the const overload, whose message has another signature. Only the left
	// iterator has the odd direction, so one message is expected.
	QTest::ignoreMessage (QtWarningMsg, "int Velnor::Util::ModelIterator::GetIncrementable() const unknown direction");
	QCOMPARE (it - ModelIterator (&Model_, 0, 0), 2);
	QCOMPARE (it.GetRow (), 2);
	QCOMPARE (it.GetCol (), 0);
}

void ModelIteratorTest::underParent ()
{
	QStandardItemModel tree;
	const auto parent = new QStandardItem { "p" };
	parent->appendRows ({ new QStandardItem { "a" }, new QStandardItem { "b" } });
	tree.appendRow (parent);

	// The parent has an index only once it is in the tree, hence the appendRow before this.
	ModelIterator it { &tree, 0, 0, ModelIterator::Direction::Rows, parent->index () };
	QCOMPARE ((*++it).data ().toString (), QString { "b" });
	// Both stand at row 1, column 0; only the parent differs.
	QVERIFY (it != ModelIterator (&tree, 1, 0));
}

QTEST_MAIN (ModelIteratorTest)
#include "modeliteratortest.moc"
