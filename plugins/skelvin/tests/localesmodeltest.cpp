// The editable locales table: model rules under Qt's model tester, moves and edits.
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QLocale>
#include <QRandomGenerator>
#include <plugins/skelvin/localesmodel.h>

using namespace Velnor::Skelvin;

namespace
{
	// Reduces the model to its languages in row order, so that the outcome of a move can be
	// compared with a plain list of ints.
	QList<int> Languages (const LocalesModel& model)
	{
		QList<int> result;
		for (const auto& entry : model.GetLocales ())
			result << entry.Language_;
		return result;
	}

	// Reaches a column past the last, as a view of another model could hand in.
	struct OpenModel : LocalesModel
	{
		using LocalesModel::createIndex;
	};

	// Country and quality are the same in each entry, so only the language tells the rows apart.
	LocaleEntries_t Entries (const QList<int>& languages)
	{
		LocaleEntries_t result;
		for (const auto language : languages)
			result << LocaleEntry { language, 0, 0.5 };
		return result;
	}
}

class LocalesModelTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		RegisterLocaleEntryTypes ();
	}

	void randomRunsKeepTheRules ()
	{
		LocalesModel model;
		// The tester follows the model's signals and checks its consistency on each change, so it
		// has to exist before the first step.
		QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };

		// The fixed seed repeats the same steps in every run, so a failure can be reproduced.
		QRandomGenerator random { 20261227 };
		for (int step = 0; step < 400; ++step)
		{
			const auto rows = model.rowCount ();
			// bounded() needs a positive limit. An empty model gets row 0, which it does not have,
			// so the operations are also tried without a valid row.
			const auto row = rows ? static_cast<int> (random.bounded (rows)) : 0;
			const auto index = model.index (row, random.bounded (4));
			switch (random.bounded (6))
			{
			case 0:
			{
				LocaleEntries_t list;
				// The list has 0 to 4 entries, so a reset to an empty list is covered too. The
				// length is drawn once, before the loop.
				for (int i = 0, n = random.bounded (5); i < n; ++i)
					list << LocaleEntry { static_cast<int> (random.bounded (300)), 0, 1 };
				model.SetLocales (list);
				break;
			}
			case 1:
				model.AddLocale ({ static_cast<int> (random.bounded (300)), 0, 0.5 });
				break;
			case 2:
				model.Remove (index);
				break;
			case 3:
				model.MoveUp (index);
				break;
			case 4:
				model.MoveDown (index);
				break;
			case 5:
				// The result is not checked: the edit may hit any column or no row at all, and
				// only the model's consistency matters here.
				model.setData (index, static_cast<int> (random.bounded (100)), Qt::EditRole);
				break;
			}
			QCOMPARE (model.rowCount (), model.GetLocales ().size ());
		}
	}

	void moves_data ()
	{
		QTest::addColumn<QString> ("move");
		QTest::addColumn<int> ("row");
		QTest::addColumn<QList<int>> ("languages");

		// Each case starts from 10, 20, 30 and names the operation, its row and the expected
		// order: moving row 1 up swaps 20 with 10.
		QTest::newRow ("up the middle") << "up" << 1 << QList<int> { 20, 10, 30 };
		QTest::newRow ("up the last") << "up" << 2 << QList<int> { 10, 30, 20 };
		// There is nothing above the first row, so the order must stay; the last row moved down is
		// the same case at the other end.
		QTest::newRow ("up the first") << "up" << 0 << QList<int> { 10, 20, 30 };
		QTest::newRow ("down the middle") << "down" << 1 << QList<int> { 10, 30, 20 };
		QTest::newRow ("down the first") << "down" << 0 << QList<int> { 20, 10, 30 };
		QTest::newRow ("down the last") << "down" << 2 << QList<int> { 10, 20, 30 };
		QTest::newRow ("remove the middle") << "remove" << 1 << QList<int> { 10, 30 };
		QTest::newRow ("up without a row") << "up" << -1 << QList<int> { 10, 20, 30 };
		QTest::newRow ("remove without a row") << "remove" << -1 << QList<int> { 10, 20, 30 };
	}

	void moves ()
	{
		QFETCH (QString, move);
		QFETCH (int, row);
		QFETCH (QList<int>, languages);

		LocalesModel model;
		model.SetLocales (Entries ({ 10, 20, 30 }));
		// Created after SetLocales, so it records only what the operation itself does.
		QSignalSpy removed { &model, &QAbstractItemModel::rowsRemoved };
		// A row of -1 becomes an invalid index, which is what a view gives when it has no current
		// row.
		const auto index = row >= 0 ? model.index (row, 0) : QModelIndex {};
		if (move == "up")
			model.MoveUp (index);
		else if (move == "down")
			model.MoveDown (index);
		else
			model.Remove (index);
		QCOMPARE (Languages (model), languages);
		// Where the order must not change, no row may go away in between either; a row taken out
		// and put back would pass the comparison above.
		if (languages == QList<int> { 10, 20, 30 })
			QCOMPARE (removed.size (), 0);
	}

	void editKeepsTheOtherFields ()
	{
		LocalesModel model;
		model.SetLocales ({ { QLocale::German, QLocale::Austria, 0.7 } });
		QSignalSpy changed { &model, &QAbstractItemModel::dataChanged };

		QVERIFY (model.setData (model.index (0, 0), int (QLocale::English), Qt::EditRole));
		const auto entry = model.GetLocales ().at (0);
		QCOMPARE (entry.Language_, int (QLocale::English));
		QCOMPARE (entry.Country_, int (QLocale::Austria));
		QCOMPARE (entry.Quality_, 0.7);
		QCOMPARE (changed.size (), 1);
		// The change must span all four columns, since the code in the last one follows from the
		// language.
		QCOMPARE (changed.at (0).at (0).toModelIndex (), model.index (0, 0));
		QCOMPARE (changed.at (0).at (1).toModelIndex (), model.index (0, 3));

		QVERIFY (model.setData (model.index (0, 2), 0.25, Qt::EditRole));
		// Writing to the code column reports success but changes nothing: the code still comes
		// from English and Austria, "en-AT" and not "xx".
		QVERIFY (model.setData (model.index (0, 3), "xx", Qt::EditRole));
		QCOMPARE (model.GetLocales ().at (0).Quality_, 0.25);
		QCOMPARE (model.index (0, 3).data ().toString (), QString { "en-AT" });
		QCOMPARE (model.index (0, 0).data (LocalesModel::EntryRole).value<LocaleEntry> ().Quality_, 0.25);

		// Row 1 is one past the only row, and the second index is invalid; both edits must be
		// refused.
		QVERIFY (!model.setData (model.index (1, 0), 1, Qt::EditRole));
		QVERIFY (!model.setData ({}, 1, Qt::EditRole));
	}

	void columnsAndHeaders ()
	{
		OpenModel model;
		model.SetLocales ({ { QLocale::German, 0, 0.9 } });
		QCOMPARE (model.columnCount (), 4);
		QCOMPARE (model.headerData (3, Qt::Horizontal, Qt::DisplayRole).toString (), QString { "Code" });
		QVERIFY (!model.headerData (0, Qt::Vertical, Qt::DisplayRole).isValid ());
		QCOMPARE (model.index (0, 1).data ().toString (), QString { "Any country" });
		QVERIFY (!(model.flags (model.index (0, 3)) & Qt::ItemIsEditable));
		QVERIFY (model.flags (model.index (0, 2)) & Qt::ItemIsEditable);

		// Columns past the last are out of the model; data for one is warned about.
		QVERIFY (!model.index (0, 4).isValid ());
		// The expected warning must be announced before the call that gives it. One announcement
		// covers one message, and one that never comes fails the test, so the read and the write
		// each have their own.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown column" });
		QVERIFY (!model.data (model.createIndex (0, 4), Qt::DisplayRole).isValid ());
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown column" });
		QVERIFY (!model.setData (model.createIndex (0, 4), 1, Qt::EditRole));
	}
};

QTEST_MAIN (LocalesModelTest)
#include "localesmodeltest.moc"
