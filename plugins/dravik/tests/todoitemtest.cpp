/*
 * Tests the to-do task as a record: its binary form, its copies and its maps of differences.
 * Members is a plain snapshot that Make turns into a task, Read takes from one and CompareMembers
 * checks, so round trips, the stored fixture and copies share one comparison. The fixture file
 * pins the exact bytes of the format, and damaged records have to give null and one warning. Tests
 * that clone, diff or apply maps first install a proxy guard, which supplies the tags.
 */
#include <QtTest>
#include <QTimeZone>
#include <QUuid>
#include <plugins/dravik/storage/todoitem.h>
#include "dravikfixture.h"

using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;

namespace
{
	const QString FixtureID = "{0f8fad5b-d9cb-469f-a165-70867728950e}";

	QByteArray ReadFixture ()
	{
		QFile file { DRAVIK_TEST_DATA "/record-v1.bin" };
		// Stops the whole run, since an empty array would look like an empty record to the tests.
		if (!file.open (QIODevice::ReadOnly))
			qFatal ("cannot open the record fixture");
		return file.readAll ();
	}

	// Read and the test rows fill this by position, so the order of the fields matters.
	struct Members
	{
		QString ID_;
		QString Title_;
		QString Comment_;
		QStringList TagIDs_;
		QDateTime Created_;
		QDateTime Due_;
		int Percentage_;
		QStringList Deps_;
	};

	Members Read (const TodoItem_ptr& item)
	{
		return { item->GetID (), item->GetTitle (), item->GetComment (), item->GetTagIDs (),
				item->GetCreated (), item->GetDue (), item->GetPercentage (), item->GetDeps () };
	}

	// A failed comparison marks the test as failed but returns only from this helper; the caller
	// goes on.
	void CompareMembers (const Members& actual, const Members& expected)
	{
		QCOMPARE (actual.ID_, expected.ID_);
		QCOMPARE (actual.Title_, expected.Title_);
		QCOMPARE (actual.Comment_, expected.Comment_);
		QCOMPARE (actual.TagIDs_, expected.TagIDs_);
		QCOMPARE (actual.Created_, expected.Created_);
		// Equal date-times may be the same moment in different specs, so the spec is compared as
		// well.
		QCOMPARE (actual.Created_.timeSpec (), expected.Created_.timeSpec ());
		QCOMPARE (actual.Due_, expected.Due_);
		QCOMPARE (actual.Due_.isNull (), expected.Due_.isNull ());
		QCOMPARE (actual.Due_.timeSpec (), expected.Due_.timeSpec ());
		QCOMPARE (actual.Percentage_, expected.Percentage_);
		QCOMPARE (actual.Deps_, expected.Deps_);
	}

	TodoItem_ptr Make (const Members& m)
	{
		auto item = std::make_shared<TodoItem> (m.ID_);
		item->SetTitle (m.Title_);
		item->SetComment (m.Comment_);
		item->SetTagIDs (m.TagIDs_);
		item->SetCreated (m.Created_);
		item->SetDue (m.Due_);
		item->SetPercentage (m.Percentage_);
		item->SetDeps (m.Deps_);
		return item;
	}
}

// Lets QtTest hold Members in a data column.
Q_DECLARE_METATYPE (Members)

class TodoItemTest : public QObject
{
	Q_OBJECT
private slots:
	void newItem ();
	void roundTrip_data ();
	void roundTrip ();
	void fixture ();
	void refusedRecords_data ();
	void refusedRecords ();
	void everyTruncation ();
	void cloneAndCopy ();
	void diffWith ();
	void applyDiff ();
	void addDepTwice ();
};

void TodoItemTest::newItem ()
{
	// With the clock fixed, the creation time can be compared exactly, milliseconds included.
	const FixedClock clock { QDateTime { { 2026, 5, 4 }, { 3, 2, 1, 500 } } };
	const TodoItem item;
	QVERIFY (!QUuid { item.GetID () }.isNull ());
	// The ID has to be in the form QUuid writes, with braces and lower-case digits.
	QCOMPARE (item.GetID (), QUuid { item.GetID () }.toString ());
	QVERIFY (item.GetTitle ().isEmpty ());
	QVERIFY (item.GetComment ().isEmpty ());
	QVERIFY (item.GetTagIDs ().isEmpty ());
	QVERIFY (item.GetDeps ().isEmpty ());
	QCOMPARE (item.GetPercentage (), 0);
	QVERIFY (item.GetDue ().isNull ());
	QCOMPARE (item.GetCreated (), clock.Now ());
	QVERIFY (TodoItem {}.GetID () != item.GetID ());
}

void TodoItemTest::roundTrip_data ()
{
	QTest::addColumn<Members> ("members");

	const QDateTime created { { 2025, 12, 31 }, { 23, 59, 59, 999 } };
	// The dependency list holds "x" twice, because duplicates and their order have to survive.
	QTest::newRow ("every member") << Members { "{5f1c0b8e-0c5e-4f76-9d1e-3f3c6f0b8a11}", "Pay rent",
			"<p>by <b>Friday</b> — €</p>", { "{aaaaaaaa-0000-0000-0000-000000000001}", "t2" },
			created, created.addDays (3), 75, { "x", "y", "x" } };
	QTest::newRow ("null due") << Members { "id", "t", "", {}, created, {}, 0, {} };
	// A list with one empty string has to stay different from an empty list.
	QTest::newRow ("empty strings and lists") << Members { "", "", "", { "" }, created, {}, 0, { "" } };
	QTest::newRow ("progress not clamped") << Members { "id", "t", "", {}, created, {}, -7, {} };
	QTest::newRow ("utc and offset") << Members { "id", "t", "", {}, created.toUTC (),
			created.toOffsetFromUtc (-5 * 3600), 100, {} };
	QTest::newRow ("time zone") << Members { "id", "t", "", {}, created,
			created.toTimeZone (QTimeZone { "Europe/Berlin" }), 1, {} };
}

void TodoItemTest::roundTrip ()
{
	QFETCH (Members, members);
	const auto item = Make (members);
	const auto read = TodoItem::Deserialize (item->Serialize ());
	QVERIFY (read);
	CompareMembers (Read (read), members);
	// The bytes also cover what CompareMembers leaves out, such as which zone or offset a date
	// carries.
	QCOMPARE (read->Serialize (), item->Serialize ());
}

void TodoItemTest::fixture ()
{
	const auto bytes = ReadFixture ();
	const auto item = TodoItem::Deserialize (bytes);
	QVERIFY (item);
	const auto dep = "{00000000-0000-0000-0000-000000000001}";
	CompareMembers (Read (item), {
			FixtureID,
			"Buy milk",
			"<b>2 l</b>, semi-skimmed",
			{ "{1b4e28ba-2fa1-11d2-883f-0016d3cca427}", "{6fa459ea-ee8a-3ca4-894e-db77e160355e}" },
			QDateTime { { 2026, 3, 1 }, { 10, 15, 30, 250 } },
			QDateTime { { 2026, 3, 5 }, { 18, 0 }, Qt::OffsetFromUTC, 3600 },
			40,
			{ dep, dep }
		});
	// A changed layout that still reads its own output would pass the round trip but fails here.
	QCOMPARE (item->Serialize (), bytes);
}

void TodoItemTest::refusedRecords_data ()
{
	QTest::addColumn<QByteArray> ("bytes");
	QTest::addColumn<QString> ("warning");

	const auto fixture = ReadFixture ();
	auto version2 = fixture;
	version2 [0] = 2;
	QTest::newRow ("first byte 2") << version2 << "unknown version 2";
	// Reading the version from an empty stream gives 0, so this is reported as a version and not
	// as a short record.
	QTest::newRow ("empty") << QByteArray {} << "unknown version 0";
	// Status 1 is QDataStream's ReadPastEnd, and the 2 in the rows below is ReadCorruptData.
	QTest::newRow ("truncated") << fixture.left (fixture.size () - 1) << "short or corrupt record, status 1";

	// The tag list's count, right after the three strings.
	const auto tagsAt = 1 + 4 + 76 + 4 + 16 + 4 + 48;
	// tagsAt is 153: the version byte, then three strings, each a 4-byte length and two bytes per
	// character. The ID has 38 characters, the title 8 and the comment 24.
	auto hugeList = fixture;
	hugeList.replace (tagsAt, 4, QByteArray::fromHex ("7fffffff"));
	QTest::newRow ("list count past the end") << hugeList << "short or corrupt record, status 2";

	// Skips the count, two tags of 4 + 76 bytes, and 12 bytes of date and time: 153 + 4 + 160 + 12
	// = 329 is the byte with the time spec.
	const auto createdSpecAt = tagsAt + 4 + 2 * (4 + 76) + 12;
	auto badSpec = fixture;
	badSpec [createdSpecAt] = 9;
	QTest::newRow ("unknown time spec") << badSpec << "short or corrupt record, status 2";

	// Written by hand in the record's order: version, ID, title, comment, tags, the creation time
	// as date, time, spec and zone name, then due date, percentage and dependencies. The zone name
	// is not a known time zone, so the record has to be refused.
	QByteArray zoned;
	{
		QDataStream out { &zoned, QIODevice::WriteOnly };
		out.setVersion (QDataStream::Qt_5_5);
		out << qint8 (1) << QString { "id" } << QString {} << QString {} << QStringList {}
				<< QDate { 2026, 1, 1 } << QTime { 1, 0 } << qint8 (Qt::TimeZone)
				<< QString { "../../../../dev/zero" }
				<< QDateTime {} << qint32 (0) << QStringList {};
	}
	QTest::newRow ("unknown zone file") << zoned << "short or corrupt record, status 2";
}

void TodoItemTest::refusedRecords ()
{
	QFETCH (QByteArray, bytes);
	QFETCH (QString, warning);

	WarningCollector warnings;
	QVERIFY (!TodoItem::Deserialize (bytes));
	// The list has to match as a whole, so a second warning would fail too.
	QCOMPARE (warnings.Take (), QStringList { warning });
}

void TodoItemTest::everyTruncation ()
{
	const auto fixture = ReadFixture ();
	WarningCollector warnings;
	// Starts at 1, since the empty record has its own row above. Every shorter piece of the
	// fixture has to be refused, and taking the warnings each time ties the count to one length.
	for (int len = 1; len < fixture.size (); ++len)
	{
		if (TodoItem::Deserialize (fixture.left (len)))
			QFAIL (qPrintable (QString { "a record cut at %1 bytes was read" }.arg (len)));
		QCOMPARE (warnings.Take ().size (), 1);
	}
}

void TodoItemTest::cloneAndCopy ()
{
	const ProxyGuard proxy;
	const auto source = TodoItem::Deserialize (ReadFixture ());
	const auto clone = source->Clone ();
	QVERIFY (clone != source);
	QCOMPARE (clone->GetID (), FixtureID);
	CompareMembers (Read (clone), Read (source));
	QVERIFY (clone->DiffWith (source).isEmpty ());

	clone->SetTitle ("changed");
	QCOMPARE (source->GetTitle (), "Buy milk");

	const auto target = std::make_shared<TodoItem> ();
	const auto targetId = target->GetID ();
	// Unlike Clone, which keeps the ID, CopyFrom leaves the target its own and takes over the
	// rest.
	target->CopyFrom (source);
	auto expected = Read (source);
	expected.ID_ = targetId;
	CompareMembers (Read (target), expected);
}

void TodoItemTest::diffWith ()
{
	const ProxyGuard proxy;
	const auto a = std::make_shared<TodoItem> ();
	a->SetTitle ("same");
	a->SetPercentage (30);
	const auto b = a->Clone ();
	b->SetPercentage (60);
	// The map holds only the keys that differ, with the values of the object it is called on: 30
	// from a, 60 from b.
	QCOMPARE (a->DiffWith (b), (QVariantMap { { "Percentage", 30 } }));
	QCOMPARE (b->DiffWith (a), (QVariantMap { { "Percentage", 60 } }));

	// Two tags with different IDs but one name. Tags are compared by name, so once the percentages
	// agree again the difference is empty.
	const auto first = proxy.Tags ()->Plant ("work");
	const auto second = proxy.Tags ()->Plant ("work");
	a->SetTagIDs ({ first });
	b->SetTagIDs ({ second });
	b->SetPercentage (30);
	QCOMPARE (a->DiffWith (b), QVariantMap {});

	b->SetTitle ("other");
	b->SetDue (QDateTime { { 2026, 1, 1 }, { 0, 0 } });
	QCOMPARE (b->DiffWith (a), (QVariantMap { { "Title", "other" }, { "Due", b->GetDue () } }));
	QCOMPARE (a->ToMap ().value ("Tags"), QVariant { QStringList { "work" } });
	// The seven keys are those set in applyDiff below; the ID is not among them.
	QCOMPARE (a->ToMap ().size (), 7);
}

void TodoItemTest::applyDiff ()
{
	const ProxyGuard proxy;
	const QDateTime when { { 2026, 7, 1 }, { 12, 0 } };

	TodoItem item;
	// Values may come in other types: the due date as seconds since the epoch, the percentage as
	// text. Tag names are turned into IDs.
	item.ApplyDiff ({
			{ "Title", "t" },
			{ "Comment", "c" },
			{ "Tags", QStringList { "new tag", "other" } },
			{ "Deps", QStringList { "d" } },
			{ "Created", when },
			{ "Due", when.toSecsSinceEpoch () },
			{ "Percentage", "55" }
		});
	QCOMPARE (item.GetTitle (), "t");
	QCOMPARE (item.GetComment (), "c");
	QCOMPARE (proxy.Tags ()->JoinIDs (item.GetTagIDs ()), "new tag; other");
	QCOMPARE (item.GetDeps (), QStringList { "d" });
	QCOMPARE (item.GetCreated (), when);
	QCOMPARE (item.GetDue (), when);
	QCOMPARE (item.GetPercentage (), 55);

	// Unusable values reset their fields to null and 0 instead of keeping the old ones. Fields
	// without a key, such as the title, stay as they were.
	item.ApplyDiff ({ { "Due", "not a time" }, { "Percentage", "x" } });
	QVERIFY (item.GetDue ().isNull ());
	QCOMPARE (item.GetPercentage (), 0);
	QCOMPARE (item.GetTitle (), "t");
}

void TodoItemTest::addDepTwice ()
{
	TodoItem item;
	// The task itself keeps duplicates, whereas linking twice through the storage gives one row in
	// the model test.
	item.AddDep ("x");
	item.AddDep ("x");
	QCOMPARE (item.GetDeps (), (QStringList { "x", "x" }));
}

QTEST_GUILESS_MAIN (TodoItemTest)
#include "todoitemtest.moc"
