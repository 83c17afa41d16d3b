/*
 * Checks the iCalendar writer and reader against exact bytes, against each other and against a
 * separate Python program. The generate and parse tables hold one case a row; a row that names a
 * time zone runs in a child process, because the zone belongs to the whole process, and the others
 * run here. Tasks read from a file are compared as one-line descriptions, together with the
 * warnings and the error text. Each row gets a new ProxyGuard, so tags made by one row are unknown
 * to the next.
 */
#include <QtTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <plugins/dravik/ical/icalgenerator.h>
#include <plugins/dravik/ical/icalparser.h>
#include "dravikfixture.h"
#include "icaltestkit.h"

using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;

namespace
{
	const QByteArray Header = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Velnor//NONSGML Dravik//EN\r\n";
	const QByteArray Footer = "END:VCALENDAR\r\n";
	const QString ID = "{5f0e2a8c-1111-4c4c-9d9d-000000000001}";
	const QDateTime Stamp { { 2024, 3, 5 }, { 14, 7, 9 } };

	// Adds the CR LF the format demands after each line. A folded line is passed as several
	// elements, the later ones starting with their own tab or space.
	QByteArray Lines (const QList<QByteArray>& lines)
	{
		QByteArray result;
		for (const auto& line : lines)
			result += line + "\r\n";
		return result;
	}

	// DTSTAMP carries the same digits as Stamp, which is a local time: the writer adds the "Z"
	// without converting.
	QByteArray Task (const QList<QByteArray>& lines)
	{
		return Lines (QList<QByteArray> { "BEGIN:VTODO", "DTSTAMP:20240305T140709Z", "UID:" + ID.toLatin1 () } +
				lines + QList<QByteArray> { "END:VTODO" });
	}

	QByteArray Calendar (const QByteArray& body)
	{
		return Header + body + Footer;
	}

	// The field order and the " | " between fields must match what DescribeItem gives, since the
	// two are compared as text.
	QString Describe (const QString& id, const QString& title, const QString& comment, const QString& tags,
			const QString& created, const QString& due, int percentage)
	{
		return QStringList { id, title, comment, tags, created, due, QString::number (percentage) }.join (" | ");
	}

	QByteArray RunChild (const QString& zone, const QStringList& args)
	{
		QByteArray out;
		// A failed child yields a text no row expects, so the comparison fails and shows the
		// cause.
		if (!RunICalChild (zone, args, out))
			return "<child failed>";
		return out;
	}


	QJsonDocument RunPeer (const QStringList& args)
	{
		QProcess peer;
		peer.start (VELNOR_DEBIAN_PYTHON, QStringList { DRAVIK_ICAL_PEER } + args);
		// Waits up to a minute. A failure gives a null document, whose array is empty, so the size
		// check in peerReadsExport fails. peerWritesImport drops the result and notices a missing
		// output file when it opens it.
		if (!peer.waitForFinished (60000) || peer.exitCode ())
		{
			qWarning () << "the peer failed" << peer.readAllStandardError ();
			return {};
		}
		return QJsonDocument::fromJson (peer.readAllStandardOutput ());
	}
}

class ICalFileTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<ProxyGuard> Guard_;
private slots:
	// Qt Test calls this before each data row, not just once per test function.
	void init ()
	{
		Guard_ = std::make_unique<ProxyGuard> ();
	}

	void cleanup ()
	{
		Guard_.reset ();
	}

	void generate_data ();
	void generate ();
	void parse_data ();
	void parse ();
	void unmappableTagsSkipTask ();
	void roundTrip ();
	void peerReadsExport ();
	void peerWritesImport ();
};

// "empty" stands for a file without tasks; the task columns of such a row are then not used.
// "expected" is the whole file, byte for byte.
void ICalFileTest::generate_data ()
{
	QTest::addColumn<QString> ("zone");
	QTest::addColumn<bool> ("empty");
	QTest::addColumn<QString> ("title");
	QTest::addColumn<QString> ("comment");
	QTest::addColumn<QStringList> ("tags");
	QTest::addColumn<QDateTime> ("created");
	QTest::addColumn<QDateTime> ("due");
	QTest::addColumn<int> ("percentage");
	QTest::addColumn<QByteArray> ("expected");

	const QDateTime noDue;
	const QDateTime due { { 2024, 3, 6 }, { 9, 30, 0 } };

	QTest::newRow ("empty store") << QString {} << true
			<< QString {} << QString {} << QStringList {} << Stamp << noDue << 0
			<< Calendar ({});
	// The percentage is written even when it is 0, while an absent due time, comment or tag list
	// leaves out its line.
	QTest::newRow ("bare task") << QString {} << false
			<< "Buy milk" << QString {} << QStringList {} << Stamp << noDue << 0
			<< Calendar (Task ({ "SUMMARY:Buy milk", "PERCENT-COMPLETE:0" }));

	// The due time is written as local digits without "Z", so both zones expect the same file. A
	// conversion to UTC would show at once: 09:30 in Kolkata would become 04:00, and in New York
	// 14:30.
	const auto zoned = Calendar (Task ({ "DUE:20240306T093000", "SUMMARY:Call", "PERCENT-COMPLETE:40" }));
	for (const auto zone : { "Asia/Kolkata", "America/New_York" })
		QTest::newRow (zone) << QString { zone } << false
				<< "Call" << QString {} << QStringList {} << Stamp << due << 40
				<< zoned;

	// An invalid time formats to nothing, which leaves only the "Z". The block is spelled out
	// because Task always writes a full stamp.
	QTest::newRow ("invalid creation time") << QString {} << false
			<< "x" << QString {} << QStringList {} << QDateTime {} << noDue << 100
			<< Calendar (Lines ({ "BEGIN:VTODO", "DTSTAMP:Z", "UID:" + ID.toLatin1 (),
					"SUMMARY:x", "PERCENT-COMPLETE:100", "END:VTODO" }));

	// "SUMMARY:" is 8 bytes, and 8 + 67 = 75, the longest line that is not folded. The CR LF does
	// not count.
	const QString title67 { 67, 'a' };
	QTest::newRow ("line of 75 bytes") << QString {} << false
			<< title67 << QString {} << QStringList {} << Stamp << noDue << 0
			<< Calendar (Task ({ "SUMMARY:" + title67.toLatin1 (), "PERCENT-COMPLETE:0" }));
	// One letter more makes 76 bytes, so the "b" moves to a line of its own behind a tab.
	QTest::newRow ("line of 76 bytes") << QString {} << false
			<< title67 + "b" << QString {} << QStringList {} << Stamp << noDue << 0
			<< Calendar (Task ({ "SUMMARY:" + title67.toLatin1 (), "\tb", "PERCENT-COMPLETE:0" }));

	const QString title80 = title67 + "bcdefghijklmn";
	QTest::newRow ("title of 80 characters") << QString {} << false
			<< title80 << QString {} << QStringList {} << Stamp << noDue << 0
			<< Calendar (Task ({ "SUMMARY:" + title67.toLatin1 (), "\tbcdefghijklmn", "PERCENT-COMPLETE:0" }));

	// The tab counts towards the 75 bytes, which leaves 74 for the text. The title of 67 + 74 + 74
	// + 1 = 216 letters thus needs four lines.
	const QByteArray c74 { 74, 'c' };
	QTest::newRow ("continuations of 74 bytes") << QString {} << false
			<< title67 + c74 + c74 + "d" << QString {} << QStringList {} << Stamp << noDue << 0
			<< Calendar (Task ({ "SUMMARY:" + title67.toLatin1 (), "\t" + c74, "\t" + c74, "\td", "PERCENT-COMPLETE:0" }));

	// "SUMMARY:" and 66 letters make 74 bytes, so only the first of the two bytes of "é" fits.
	// Folding goes by bytes and may cut a character, and a reader has to join the lines before it
	// decodes UTF-8.
	const QString title66 { 66, 'a' };
	QTest::newRow ("fold inside a character") << QString {} << false
			<< title66 + QString::fromUtf8 ("\xc3\xa9z") << QString {} << QStringList {} << Stamp << noDue << 0
			<< Calendar (Task ({ "SUMMARY:" + title66.toLatin1 () + "\xc3", "\t\xa9z", "PERCENT-COMPLETE:0" }));

	// White space around both texts is dropped. Inside the comment CR LF, a lone LF and a lone CR
	// each become one "\n", and backslash, semicolon and comma get a backslash in front.
	QTest::newRow ("escapes in title and comment") << QString {} << false
			<< " \ta\\b;c,d \n" << "\n<p>one</p>\r\n<p>two;</p>\n<p>three</p>\rend\r\n"
			<< QStringList {} << Stamp << noDue << 0
			<< Calendar (Task ({ "SUMMARY:a\\\\b\\;c\\,d",
					"COMMENT:<p>one</p>\\n<p>two\\;</p>\\n<p>three</p>\\nend",
					"PERCENT-COMPLETE:0" }));

	// A bare comma separates tags, and one inside a tag is escaped, so "work, office" stays a
	// single tag.
	QTest::newRow ("categories") << QString {} << false
			<< "t" << QString {} << QStringList { "home", "work, office", "a\\b" } << Stamp << due << 30
			<< Calendar (Task ({ "DUE:20240306T093000", "SUMMARY:t", "PERCENT-COMPLETE:30",
					"CATEGORIES:home,work\\, office,a\\\\b" }));
	// The empty name makes generate() use an ID that belongs to no tag. The writer keeps its place
	// as an empty entry, hence the comma at the end.
	QTest::newRow ("unknown tag id") << QString {} << false
			<< "t" << QString {} << QStringList { "home", {} } << Stamp << noDue << 0
			<< Calendar (Task ({ "SUMMARY:t", "PERCENT-COMPLETE:0", "CATEGORIES:home," }));
}

void ICalFileTest::generate ()
{
	QFETCH (QString, zone);
	QFETCH (bool, empty);
	QFETCH (QString, title);
	QFETCH (QString, comment);
	QFETCH (QStringList, tags);
	QFETCH (QDateTime, created);
	QFETCH (QDateTime, due);
	QFETCH (int, percentage);
	QFETCH (QByteArray, expected);

	const auto item = std::make_shared<TodoItem> (ID);
	item->SetTitle (title);
	item->SetComment (comment);
	QStringList ids;
	// GetID gives the ID for a name; the random UUID stands in for a tag that is not known to the
	// manager.
	for (const auto& name : tags)
		ids << (name.isEmpty () ? QUuid::createUuid ().toString () : Guard_->Tags ()->GetID (name));
	item->SetTagIDs (ids);
	item->SetCreated (created);
	item->SetDue (due);
	item->SetPercentage (percentage);

	const auto& items = empty ? QList<TodoItem_ptr> {} : QList<TodoItem_ptr> { item };
	// The child gets the task as a base64 record. It has a tag manager of its own, to which the
	// IDs made here mean nothing, so rows with a zone have no tags.
	if (zone.isEmpty ())
		QCOMPARE (GenerateICal (items, *Guard_->Tags ()), expected);
	else
		QCOMPARE (RunChild (zone, { "generate", item->Serialize ().toBase64 () }), expected);
}

// "warnings" lists tasks that were skipped while reading went on; "error" is the one reason why
// reading stopped, empty if it reached the end. Tasks completed before an error are still
// expected.
void ICalFileTest::parse_data ()
{
	QTest::addColumn<QString> ("zone");
	QTest::addColumn<QByteArray> ("file");
	QTest::addColumn<QStringList> ("expected");
	QTest::addColumn<QStringList> ("warnings");
	QTest::addColumn<QString> ("error");

	// Unlike Task it writes no DTSTAMP, so the creation time of these tasks is described as "null"
	// unless a row adds one.
	const auto block = [] (const QByteArray& uid, const QList<QByteArray>& lines)
	{
		return Lines (QList<QByteArray> { "BEGIN:VTODO", "UID:" + uid } + lines + QList<QByteArray> { "END:VTODO" });
	};
	const QString stamp = "2024-03-05 14:07:09 local";
	const auto plain = [] (const QString& id, const QString& title, int percentage = 0)
	{
		return Describe (id, title, {}, {}, "null", "null", percentage);
	};

	// A date without a time gives no due time, with or without the parameter; the task itself is
	// kept.
	QTest::newRow ("date parameter, date only") << QString {}
			<< Calendar (block ("a", { "DUE;VALUE=DATE:20240306", "SUMMARY:A" }) +
					block ("b", { "DUE:20240306", "SUMMARY:B" }))
			<< QStringList { plain ("a", "A"), plain ("b", "B") }
			<< QStringList {}
			<< QString {};

	// The "Z" and the letters after the seconds change nothing: 14:07:09 and 09:30:00 are taken as
	// local times in either zone.
	const auto zoned = Calendar (block ("z", { "DTSTAMP:20240305T140709Z", "DUE:20240306T093000xyz", "SUMMARY:Z" }));
	const auto zonedItem = Describe ("z", "Z", {}, {}, stamp, "2024-03-06 09:30:00 local", 0);
	for (const auto zone : { "Asia/Kolkata", "America/New_York" })
		QTest::newRow (zone) << QString { zone } << zoned << QStringList { zonedItem } << QStringList {} << QString {};

	// DESCRIPTION only fills gaps. Task "d" has an empty title and no comment and gets it for
	// both; "e" has its own and ignores it.
	QTest::newRow ("description as title and comment") << QString {}
			<< Calendar (block ("d", { "SUMMARY:", "DESCRIPTION:Call Bob\\, soon" }) +
					block ("e", { "SUMMARY:Own", "COMMENT:Note", "DESCRIPTION:Desc" }))
			<< QStringList { Describe ("d", "Call Bob, soon", "Call Bob, soon", {}, "null", "null", 0),
					Describe ("e", "Own", "Note", {}, "null", "null", 0) }
			<< QStringList {}
			<< QString {};
	// Text that is no number counts as 0, while 150 is passed on without being cut to 100.
	QTest::newRow ("percentages") << QString {}
			<< Calendar (block ("p", { "PERCENT-COMPLETE:abc" }) + block ("q", { "PERCENT-COMPLETE:150" }))
			<< QStringList { plain ("p", {}), plain ("q", {}, 150) }
			<< QStringList {}
			<< QString {};
	// Empty entries are dropped, but a space after the comma stays part of the tag, here " b". In
	// the last block the tags are "x,y", a single backslash and "z" with a backslash.
	QTest::newRow ("categories") << QString {}
			<< Calendar (block ("c", { "CATEGORIES:a,,b" }) + block ("d", { "CATEGORIES:a, b" }) +
					block ("e", { "CATEGORIES:x\\,y,\\\\,z\\" }))
			<< QStringList { Describe ("c", {}, {}, "a,b", "null", "null", 0),
					Describe ("d", {}, {}, "a, b", "null", "null", 0),
					Describe ("e", {}, {}, "x,y,\\,z\\", "null", "null", 0) }
			<< QStringList {}
			<< QString {};
	// "\N" is a line break just like "\n". An unknown escape such as "\x" and a backslash at the
	// very end stay as they are.
	QTest::newRow ("escapes") << QString {}
			<< Calendar (block ("s", { "SUMMARY:a\\\\b\\;c\\,d\\Ne\\x\\", "COMMENT:<p>1</p>\\n<p>2</p>" }))
			<< QStringList { Describe ("s", "a\\b;c,d\ne\\x\\", "<p>1</p>\n<p>2</p>", {}, "null", "null", 0) }
			<< QStringList {}
			<< QString {};
	// A fold may fall inside the property name, so "UI" and "D" join to "UID", or between the two
	// bytes of "é". Only the first white space character is the fold mark; the second space before
	// "c" belongs to the title.
	QTest::newRow ("folds") << QString {}
			<< Calendar ("BEGIN:VTODO\r\nUI\r\n D:f\r\nSUMMARY:ab\xc3\r\n\t\xa9\r\n  c\r\nEND:VTODO\r\n")
			<< QStringList { plain ("f", QString::fromUtf8 ("ab\xc3\xa9 c")) }
			<< QStringList {}
			<< QString {};

	QTest::newRow ("LF-only lines") << QString {}
			<< Calendar (block ("a", {})).replace ("\r\n", "\n")
			<< QStringList {} << QStringList {}
			<< "line 1 does not end with CR LF";
	QTest::newRow ("no BEGIN:VCALENDAR") << QString {}
			<< Calendar (block ("a", {})).mid (Header.indexOf ("VERSION"))
			<< QStringList {} << QStringList {}
			<< "the file does not begin with BEGIN:VCALENDAR";
	QTest::newRow ("empty file") << QString {} << QByteArray {} << QStringList {} << QStringList {}
			<< "the file is empty";
	// The line is read together with the next one, up to that one's colon, so the title is lost
	// without an error. PERCENT-COMPLETE after it is read as usual.
	QTest::newRow ("line without a colon") << QString {}
			<< Calendar (block ("n", { "X-NOTE", "SUMMARY:Lost", "PERCENT-COMPLETE:5" }))
			<< QStringList { plain ("n", {}, 5) }
			<< QStringList {}
			<< QString {};
	// The missing last line is accepted, and so are properties of the calendar and blocks that are
	// no tasks; neither leaves a trace in the result.
	QTest::newRow ("no END:VCALENDAR, other blocks skipped") << QString {}
			<< (Header + "X-WR-CALNAME:Mine\r\n" + Lines ({ "BEGIN:VEVENT", "UID:ev", "END:VEVENT" }) +
					block ("a", { "SUMMARY:A" }) + block ("b", { "SUMMARY:B" }))
			<< QStringList { plain ("a", "A"), plain ("b", "B") }
			<< QStringList {}
			<< QString {};
	QTest::newRow ("alarm inside a task") << QString {}
			<< Calendar (block ("a", { "SUMMARY:A" }) +
					block ("b", { "SUMMARY:B", "BEGIN:VALARM", "ACTION:DISPLAY", "END:VALARM" }) +
					block ("c", { "SUMMARY:C" }))
			<< QStringList { plain ("a", "A") }
			<< QStringList {}
			<< "line 11 begins the block VALARM inside the block VTODO, and blocks inside blocks cannot be read";
	QTest::newRow ("end of another name") << QString {}
			<< Calendar (block ("a", { "SUMMARY:A" }) + Lines ({ "BEGIN:VTODO", "UID:b", "END:VTODOX" }) +
					block ("c", { "SUMMARY:C" }))
			<< QStringList { plain ("a", "A") }
			<< QStringList {}
			<< "line 10 ends the block VTODOX where the block VTODO begun on line 8 should end";
	QTest::newRow ("block without an end") << QString {}
			<< (Header + block ("a", { "SUMMARY:A" }) + Lines ({ "BEGIN:VTODO", "UID:b" }))
			<< QStringList { plain ("a", "A") }
			<< QStringList {}
			<< "the block VTODO begun on line 8 does not end";
	QTest::newRow ("a lone LF") << QString {}
			<< Calendar (block ("a", { "SUMMARY:A" }) + "BEGIN:VTODO\r\nUID:b\nSUMMARY:B\r\nEND:VTODO\r\n")
			<< QStringList { plain ("a", "A") }
			<< QStringList {}
			<< "line 9 does not end with CR LF";
	QTest::newRow ("lines counted in the file, folds too") << QString {}
			<< Calendar (block ("a", { "SUMMARY:lo", " ng", "\tlonger" }) + Lines ({ "END:VTODO" }))
			<< QStringList { plain ("a", "longlonger") }
			<< QStringList {}
			<< "line 10 ends the block VTODO, which was not begun";
	QTest::newRow ("property after a block") << QString {}
			<< Calendar (block ("a", { "SUMMARY:A" }) + Lines ({ "X-AFTER:1" }) + block ("b", { "SUMMARY:B" }))
			<< QStringList { plain ("a", "A") }
			<< QStringList {}
			<< "line 8 is a property after a block; those of the calendar come before its blocks";
	QTest::newRow ("no name before a colon") << QString {}
			<< Calendar (block ("a", { ":value" }))
			<< QStringList {}
			<< QStringList {}
			<< "line 6 has no name before its colon";
	// With no later colon to run on to, the same kind of line is an error here.
	QTest::newRow ("no colon up to the end") << QString {}
			<< (Header + Lines ({ "BEGIN:VTODO", "UID:a", "X-NOTE" }))
			<< QStringList {}
			<< QStringList {}
			<< "line 6 has no colon";
	QTest::newRow ("block without a name") << QString {}
			<< Calendar (Lines ({ "BEGIN:" }) + block ("a", {}))
			<< QStringList {}
			<< QStringList {}
			<< "line 4 begins a block without a name";
	// The name must reach the message unchanged. Chained arg() calls would take the "%2" in it for
	// a place to fill.
	QTest::newRow ("a name with a place marker") << QString {}
			<< (Header + Lines ({ "BEGIN:%2", "UID:a" }))
			<< QStringList {}
			<< QStringList {}
			<< "the block %2 begun on line 4 does not end";
	// The name has 3 + 50 = 53 characters; the message shows the first 40, which are "<b>" and 37
	// letters, and then an ellipsis.
	QTest::newRow ("long names shortened") << QString {}
			<< Calendar (block ("a", { "BEGIN:<b>" + QByteArray { 50, 'X' } }))
			<< QStringList {}
			<< QStringList {}
			<< "line 6 begins the block <b>" + QString { 37, 'X' } + QChar { 0x2026 } +
					" inside the block VTODO, and blocks inside blocks cannot be read";
	// A missing UID and an empty one are treated alike: the task is skipped with a warning and
	// reading goes on.
	QTest::newRow ("no UID") << QString {}
			<< Calendar (block ("a", { "SUMMARY:A" }) + Lines ({ "BEGIN:VTODO", "SUMMARY:none", "END:VTODO" }) +
					block ({}, { "SUMMARY:empty" }) + block ("c", { "SUMMARY:C" }))
			<< QStringList { plain ("a", "A"), plain ("c", "C") }
			<< QStringList { "no UID", "no UID" }
			<< QString {};
	// The first task with a UID wins; the later one is dropped, not merged into it.
	QTest::newRow ("repeated UID") << QString {}
			<< Calendar (block ("a", { "SUMMARY:First" }) + block ("b", { "SUMMARY:B" }) +
					block ("a", { "SUMMARY:Second" }))
			<< QStringList { plain ("a", "First"), plain ("b", "B") }
			<< QStringList { "skipping a repeated UID \"a\"" }
			<< QString {};
}

void ICalFileTest::parse ()
{
	QFETCH (QString, zone);
	QFETCH (QByteArray, file);
	QFETCH (QStringList, expected);
	QFETCH (QStringList, warnings);
	QFETCH (QString, error);

	if (!zone.isEmpty ())
	{
		QTemporaryDir dir;
		const auto& out = RunChild (zone, { "parse", WriteFile (dir.filePath ("tasks.ics"), file) });
		// The child ends its output with a line break, whose empty last part is skipped. Warnings
		// and the error are not compared on this path.
		QCOMPARE (QString::fromUtf8 (out).split ('\n', Qt::SkipEmptyParts), expected);
		return;
	}

	WarningCollector collector;
	// Starts with a text no row expects, which proves that the parser also clears the error when
	// it succeeds.
	QString readError = "not set";
	const auto& items = ICalParser { *Guard_->Tags () }.Parse (file, &readError);
	QCOMPARE (DescribeItems (items, *Guard_->Tags ()), expected);
	QCOMPARE (collector.Take (), warnings);
	QCOMPARE (readError, error);
}

void ICalFileTest::unmappableTagsSkipTask ()
{
	const auto tags = Guard_->Tags ();
	// Two tags of the same name make the way from name to ID ambiguous. Task "a" is then skipped
	// as a whole, although its other tag is fine, and "b" is still read.
	tags->Plant ("twice");
	tags->Plant ("twice");

	const auto& file = Calendar (Lines ({ "BEGIN:VTODO", "UID:a", "CATEGORIES:ok,twice", "END:VTODO",
			"BEGIN:VTODO", "UID:b", "CATEGORIES:ok", "END:VTODO" }));
	WarningCollector collector;
	const auto& items = ICalParser { *tags }.Parse (file);
	QCOMPARE (DescribeItems (items, *tags), (QStringList { Describe ("b", {}, {}, "ok", "null", "null", 0) }));
	QCOMPARE (collector.Take (), (QStringList { "skipping \"a\" whose tags cannot be mapped: More than one key for twice" }));
}

void ICalFileTest::roundTrip ()
{
	const auto tags = Guard_->Tags ();
	const QDateTime created { { 2023, 12, 31 }, { 23, 59, 58, 765 } };

	QList<TodoItem_ptr> items;
	const auto add = [&] (const QString& title, const QString& comment, const QStringList& tagNames,
			const QDateTime& due, int percentage)
	{
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (title);
		item->SetComment (comment);
		QStringList ids;
		for (const auto& name : tagNames)
			ids << tags->GetID (name);
		item->SetTagIDs (ids);
		// Gives each task its own creation time, an hour apart: 23:59:58 on 31 December, then
		// 00:59:58 and 01:59:58 in the new year.
		item->SetCreated (created.addSecs (items.size () * 3600));
		item->SetDue (due);
		item->SetPercentage (percentage);
		items << item;
	};
	// Multi-byte letters, long runs and characters that need escapes make folds fall at many
	// places in title, comment and tags.
	add (QString::fromUtf8 ("  Долгая задача, с запятой; и точкой с запятой \\ ") + QString { 150, 'x' },
			"<html>\n<body>\n<p>line, one;</p>\n<p>" + QString { 200, 'y' } + "</p>\n</body>\n</html>\n",
			{ "home", "work, office", QString::fromUtf8 ("ünïcödé") },
			QDateTime { { 2024, 1, 2 }, { 3, 4, 5, 600 } }, 100);
	add ("plain", {}, {}, {}, 0);
	add (QString::fromUtf8 ("€") + QString { 100, 'z' }, "one line", { "a\\b" }, created, 42);

	const auto& file = GenerateICal (items, *tags);
	const auto& read = ICalParser { *tags }.Parse (file);
	QCOMPARE (read.size (), items.size ());
	for (int i = 0; i < items.size (); ++i)
	{
		const auto& in = items.at (i);
		const auto& out = read.at (i);
		QCOMPARE (out->GetID (), in->GetID ());
		QCOMPARE (out->GetTitle (), in->GetTitle ().trimmed ());
		QCOMPARE (out->GetComment (), in->GetComment ().trimmed ());
		QCOMPARE (out->GetTagIDs (), in->GetTagIDs ());
		QCOMPARE (out->GetPercentage (), in->GetPercentage ());
		// The file holds whole seconds, so the 765 ms set above are taken off before comparing.
		// Titles and comments likewise lose their outer white space.
		QCOMPARE (out->GetCreated (), in->GetCreated ().addMSecs (-in->GetCreated ().time ().msec ()));
		const auto& due = in->GetDue ();
		// A null due time is compared as it is, since it has no milliseconds to take off.
		QCOMPARE (out->GetDue (), due.isNull () ? due : due.addMSecs (-due.time ().msec ()));
		QCOMPARE (out->GetDeps (), QStringList {});
	}
}

void ICalFileTest::peerReadsExport ()
{
	const auto tags = Guard_->Tags ();
	QList<TodoItem_ptr> items;
	for (int i = 0; i < 3; ++i)
	{
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (QString ("Task %1, with; escapes \\ ").arg (i) + QString { 90, QChar ('a' + i) });
		// The first task has no comment. Its key may then be absent from the peer's answer, and
		// toString() of an absent value is empty as well.
		item->SetComment (i ? "<p>first</p>\n<p>" + QString { 120, 'b' } + "</p>" : QString {});
		item->SetCreated (Stamp.addDays (i));
		item->SetPercentage (i * 50);
		item->SetTagIDs ({ tags->GetID ("home"), tags->GetID (QString::fromUtf8 ("büro ") + QString::number (i)) });
		items << item;
	}

	QTemporaryDir dir;
	const auto& path = WriteFile (dir.filePath ("tasks.ics"), GenerateICal (items, *tags));
	const auto& todos = RunPeer ({ "read", path }).array ();
	QCOMPARE (todos.size (), items.size ());
	for (int i = 0; i < items.size (); ++i)
	{
		const auto& item = items.at (i);
		const auto& todo = todos.at (i).toObject ();
		QCOMPARE (todo ["UID"].toString (), item->GetID ());
		QCOMPARE (todo ["SUMMARY"].toString (), item->GetTitle ().trimmed ());
		QCOMPARE (todo ["COMMENT"].toString (), item->GetComment ());
		QCOMPARE (todo ["PERCENT-COMPLETE"].toInt (), item->GetPercentage ());
		QCOMPARE (todo ["CATEGORIES"].toVariant ().toStringList (),
				(QStringList { "home", QString::fromUtf8 ("büro ") + QString::number (i) }));
		// The peer reports the stamp without the "Z", so it is compared with the digits of the
		// local time.
		QCOMPARE (todo ["DTSTAMP"].toString (), item->GetCreated ().toString ("yyyyMMddTHHmmss"));
	}
}

void ICalFileTest::peerWritesImport ()
{
	QJsonArray todos;
	for (int i = 0; i < 3; ++i)
		todos << QJsonObject
		{
			{ "UID", QString ("{peer-%1}").arg (i) },
			{ "SUMMARY", QString::fromUtf8 ("Peer task %1, ünïcödé; \\ ").arg (i) + QString { 100, 'p' } },
			{ "COMMENT", "<p>one</p>\n<p>" + QString { 90, 'c' } + "</p>" },
			{ "PERCENT-COMPLETE", i * 30 },
			{ "CATEGORIES", QJsonArray { "peer", QString ("tag %1").arg (i) } },
			{ "DTSTAMP", "2024030" + QString::number (i + 1) + "T080910Z" },
			{ "DUE", i ? "20240410T120000" : QString {} }
		};

	QTemporaryDir dir;
	const auto& in = dir.filePath ("todos.json");
	const auto& out = dir.filePath ("peer.ics");
	{
		// The inner scope closes the file, and so flushes it, before the peer is started to read
		// it.
		QFile file { in };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write (QJsonDocument { todos }.toJson ());
	}
	RunPeer ({ "write", in, out });

	QFile file { out };
	QVERIFY (file.open (QIODevice::ReadOnly));
	const auto& data = file.readAll ();
	// Makes sure the peer did fold lines, and with a space, where the plug-in's writer uses a tab;
	// otherwise the test would not cover joining them.
	QVERIFY (data.contains ("\r\n "));

	const auto tags = Guard_->Tags ();
	const auto& items = ICalParser { *tags }.Parse (data);
	QCOMPARE (items.size (), todos.size ());
	for (int i = 0; i < items.size (); ++i)
	{
		const auto& todo = todos.at (i).toObject ();
		const auto& item = items.at (i);
		QCOMPARE (item->GetID (), todo ["UID"].toString ());
		QCOMPARE (item->GetTitle (), todo ["SUMMARY"].toString ());
		QCOMPARE (item->GetComment (), todo ["COMMENT"].toString ());
		QCOMPARE (item->GetPercentage (), todo ["PERCENT-COMPLETE"].toInt ());
		// Field 3, counted from 0, holds the tags. This works because no title or comment here
		// contains " | ".
		QCOMPARE (DescribeItem (*item, *tags).section (" | ", 3, 3), QString ("peer,tag %1").arg (i));
		// The first 15 characters are date and time, as in "20240301T080910"; the "Z" is cut off
		// and the rest taken as local time.
		QCOMPARE (item->GetCreated (), QDateTime::fromString (todo ["DTSTAMP"].toString ().left (15), "yyyyMMddTHHmmss"));
		QCOMPARE (DescribeTime (item->GetDue ()), i ? "2024-04-10 12:00:00 local" : "null");
	}
}

QTEST_MAIN (ICalFileTest)
#include "icalfiletest.moc"
