/*
 * Checks a filtering proxy model over rows that carry both text and tags. A small subclass reads
 * the tags from a role of column 0, and a fixture of four rows feeds the data-driven tests, which
 * set a mode and a pattern and compare the rows left. The other tests cover child rows, the
 * separator, refiltering after a mode change, and a long run of source changes watched by Qt's
 * model tester.
 */
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <util/tags/tagsfiltermodel.h>
#include <tests/support/modelmutator.h>

using namespace Velnor;

namespace
{
	/** Tags of a row: its TagsListRole list. */
	class RoleTagsFilter : public Util::TagsFilterModel
	{
	public:
		using TagsFilterModel::TagsFilterModel;
	protected:
		// The row counts in the source model, so the index comes from sourceModel () and not from
		// the proxy, whose rows shift as it filters. A row without the role gives an empty list.
		QStringList TagsOfSourceRow (int row) const override
		{
			return sourceModel ()->index (row, 0).data (TagsListRole).toStringList ();
		}
	};

	// The tags go on the first column's item, where TagsOfSourceRow looks. appendRow hands both
	// items over to the source, which deletes them.
	void AddRow (QStandardItemModel& source, const QString& text, const QStringList& tags, const QString& second = {})
	{
		const auto item = new QStandardItem { text };
		item->setData (tags, TagsListRole);
		source.appendRow ({ item, new QStandardItem { second } });
	}

	QStringList Texts (const QAbstractItemModel& model)
	{
		QStringList result;
		for (int i = 0; i < model.rowCount (); ++i)
			result << model.index (i, 0).data ().toString ();
		return result;
	}

	struct Fixture
	{
		// Declared before Model_, so the proxy is destroyed first and does not outlive its source.
		QStandardItemModel Source_;
		RoleTagsFilter Model_;

		Fixture ()
		{
			AddRow (Source_, "Buy milk", { "shop", "home" });
			AddRow (Source_, "Call Bob", { "phone" }, "urgent");
			AddRow (Source_, "Read", {});
			AddRow (Source_, "Fix bike", { "home" });
			Model_.setSourceModel (&Source_);
		}
	};
}

class TagsFilterModelTest : public QObject
{
	Q_OBJECT
private slots:
	// Qt Test pairs a slot ending in _data with the slot of the same name without it, which runs
	// once for each row, so the two names must change together.
	void textMode_data ();
	void textMode ();
	void childRowsNotFiltered ();
	void tagsMode_data ();
	void tagsMode ();
	void separator ();
	void refilterOnlyWhenDynamic ();
	void randomChanges ();
};

void TagsFilterModelTest::textMode_data ()
{
	QTest::addColumn<QString> ("pattern");
	QTest::addColumn<bool> ("regexp");
	QTest::addColumn<QStringList> ("rows");

	const QStringList all { "Buy milk", "Call Bob", "Read", "Fix bike" };
	QTest::newRow ("empty") << QString {} << false << all;
	QTest::newRow ("part") << "i" << false << QStringList { "Buy milk", "Fix bike" };
	QTest::newRow ("case sensitive") << "bob" << false << QStringList {};
	QTest::newRow ("other column") << "urg" << false << QStringList { "Call Bob" };
	QTest::newRow ("whole-text expression") << "R.a." << true << QStringList { "Read" };
	// R.a covers only Rea of Read. The expression must match the whole text, as R.a. above does
	// with its fourth character.
	QTest::newRow ("expression is not a search") << "R.a" << true << QStringList {};
}

void TagsFilterModelTest::textMode ()
{
	QFETCH (QString, pattern);
	QFETCH (bool, regexp);
	QFETCH (QStringList, rows);

	Fixture f;
	// The "bob" row expects no match even with this set: the fixed-string search keeps case
	// regardless.
	f.Model_.setFilterCaseSensitivity (Qt::CaseInsensitive);
	if (regexp)
		f.Model_.setFilterRegularExpression (pattern);
	else
		f.Model_.setFilterFixedString (pattern);
	QCOMPARE (Texts (f.Model_), rows);
}

void TagsFilterModelTest::childRowsNotFiltered ()
{
	QStandardItemModel source;
	const auto parent = new QStandardItem { "match" };
	const auto child = new QStandardItem { "other" };
	child->appendRow (new QStandardItem { "leaf" });
	parent->appendRow (child);
	source.appendRow (parent);

	RoleTagsFilter model;
	model.setSourceModel (&source);
	model.setFilterFixedString ("match");
	// The child's text lacks the pattern, yet it must stay under its matching parent; filtering it
	// as well would give a count of 0.
	const auto& top = model.index (0, 0);
	QCOMPARE (model.rowCount (top), 1);
	QCOMPARE (model.index (0, 0, top).data ().toString (), QString { "other" });
}

void TagsFilterModelTest::tagsMode_data ()
{
	QTest::addColumn<QString> ("pattern");
	QTest::addColumn<int> ("inclusion");
	QTest::addColumn<QStringList> ("rows");

	const QStringList tagged { "Buy milk", "Call Bob", "Read", "Fix bike" };
	QTest::newRow ("empty") << QString {} << int { Util::TagsFilterModel::TagsAll } << tagged;
	// This pattern names no tag but is not empty either: rows with tags pass, while Read, which
	// has none, is dropped.
	QTest::newRow ("only separators") << " ;;" << int { Util::TagsFilterModel::TagsAll } << QStringList { "Buy milk", "Call Bob", "Fix bike" };
	QTest::newRow ("one") << "home" << int { Util::TagsFilterModel::TagsAll } << QStringList { "Buy milk", "Fix bike" };
	QTest::newRow ("all of two") << "shop; home" << int { Util::TagsFilterModel::TagsAll } << QStringList { "Buy milk" };
	QTest::newRow ("any of two") << "shop;home" << int { Util::TagsFilterModel::TagsAny } << QStringList { "Buy milk", "Fix bike" };
	// The letters occur inside shop, home and phone, so a part of one tag is enough for a row to
	// pass.
	QTest::newRow ("part of a tag") << "ho" << int { Util::TagsFilterModel::TagsAll } << QStringList { "Buy milk", "Call Bob", "Fix bike" };
	QTest::newRow ("case sensitive") << "Home" << int { Util::TagsFilterModel::TagsAny } << QStringList {};
	QTest::newRow ("text is not searched") << "Read" << int { Util::TagsFilterModel::TagsAny } << QStringList {};
}

void TagsFilterModelTest::tagsMode ()
{
	QFETCH (QString, pattern);
	QFETCH (int, inclusion);
	QFETCH (QStringList, rows);

	Fixture f;
	f.Model_.SetTagsInclusionMode (static_cast<Util::TagsFilterModel::TagsInclusionMode> (inclusion));
	f.Model_.enableTagsMode ();
	f.Model_.setFilterFixedString (pattern);
	QCOMPARE (Texts (f.Model_), rows);
}

void TagsFilterModelTest::separator ()
{
	Fixture f;
	f.Model_.enableTagsMode ();
	f.Model_.setFilterFixedString ("shop,home");
	QCOMPARE (Texts (f.Model_), QStringList {});
	// The new separator refilters at once: the same pattern now means shop and home. Fix bike has
	// only home and stays out, so both names are required when no inclusion mode is set.
	f.Model_.SetSeparator (",");
	QCOMPARE (Texts (f.Model_), (QStringList { "Buy milk" }));
}

void TagsFilterModelTest::refilterOnlyWhenDynamic ()
{
	Fixture f;
	f.Model_.setDynamicSortFilter (false);
	f.Model_.setFilterFixedString ("home");
	QCOMPARE (Texts (f.Model_), QStringList {});

	// With dynamic filtering off, the change of mode leaves the rows as the text search left them,
	// none, until invalidate filters again.
	f.Model_.setTagsMode (true);
	QCOMPARE (Texts (f.Model_), QStringList {});
	f.Model_.invalidate ();
	QCOMPARE (Texts (f.Model_), (QStringList { "Buy milk", "Fix bike" }));

	f.Model_.setDynamicSortFilter (true);
	// Dynamic again, so the switch back to text acts at once, and no row's text contains home.
	f.Model_.disableTagsMode ();
	QCOMPARE (Texts (f.Model_), QStringList {});
	f.Model_.enableTagsMode ();
	f.Model_.SetTagsInclusionMode (Util::TagsFilterModel::TagsAny);
	f.Model_.setFilterFixedString ("phone;shop");
	QCOMPARE (Texts (f.Model_), (QStringList { "Buy milk", "Call Bob" }));
	// Buy milk has only shop and Call Bob only phone, so asking for both names empties the model
	// without an explicit invalidate.
	f.Model_.SetTagsInclusionMode (Util::TagsFilterModel::TagsAll);
	QCOMPARE (Texts (f.Model_), QStringList {});
}

void TagsFilterModelTest::randomChanges ()
{
	QStandardItemModel source;
	RoleTagsFilter model;
	model.setSourceModel (&source);
	model.enableTagsMode ();
	model.SetTagsInclusionMode (Util::TagsFilterModel::TagsAny);
	model.setFilterFixedString ("A;C");
	QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };

	Test::ModelMutator mutator { source, 7, true };
	// The tester records a failure without leaving this function, so the loop looks for one itself
	// and stops after the step that caused it.
	for (int i = 0; i < 300 && !QTest::currentTestFailed (); ++i)
	{
		mutator.Step ();
		// From here the pattern is matched against the text, so steps 151 to 299 run in the other
		// mode, and the switch itself is watched by the tester too.
		if (i == 150)
			model.disableTagsMode ();
	}
}

QTEST_MAIN (TagsFilterModelTest)
#include "tagsfiltermodeltest.moc"
