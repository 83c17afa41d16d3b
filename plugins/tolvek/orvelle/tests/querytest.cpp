/*
 * Types chat commands such as /vcard, /version, /time, /disco, /ping and /last into chats of a
 * fake host and compares the exact HTML lines shown in return. A test builds its own QueryFixture,
 * sets what the fake contacts know, types a command, and then plays the remote side by hand,
 * through a pending object or an update call on the entry. Whole lists of lines are compared, so
 * an extra or missing message fails as well as a wrong one. Closures and timers go away in the
 * event loop, so their removal is polled with the QTRY macros.
 */
#include <climits>
#include <memory>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QPointF>
#include <QTimer>
#include <QtTest>
#include <plugins/tolvek/orvelle/querycommands.h>
#include <util/sll/slotclosure.h>
#include <util/util/util.h>
#include "fixture.h"

using namespace Velnor;
using namespace Velnor::TestSupport;

namespace
{
	using Context = Tolvek::IPendingLastActivityRequest::Context;

	// Follows the target's text, as typed, in the line shown while its vcard holds nothing; the
	// expected lines put "* " and the ID in front.
	const QString Waiting = ": no information, would wait for next vcard update...";

	// The queries' world: the contact "carol" and two more contacts, "dave" and "erin".
	struct QueryFixture : Fixture
	{
		// Base class members exist before these initialisers run, so Host_ and Acc_ can be used
		// here.
		FakeImEntry *Dave_ = Host_.AddEntry (Acc_, Tolvek::EntryKindContact, "dave", "dave@host");
		FakeImEntry *Erin_ = Host_.AddEntry (Acc_, Tolvek::EntryKindContact, "erin", "erin@host");

		QueryFixture ()
		{
			// The date row of vcardValues expects German day and month names, so the result must
			// not depend on the machine's locale.
			QLocale::setDefault (QLocale { QLocale::German, QLocale::Germany });
		}

		~QueryFixture ()
		{
			// The default locale is process-wide, so it must not stay German once the fixture
			// goes. It becomes the C locale, not whatever was set before.
			QLocale::setDefault (QLocale::c ());
		}

		// Gives the lines added after the first "from" ones. An index at the end of the list gives
		// an empty list, which is how the tests check that nothing new was shown.
		QStringList ShownSince (QObject *entry, int from)
		{
			return Host_.Shown (entry).mid (from);
		}

		// The search is recursive, so closures on child objects of the parent count too. One that
		// awaits deferred deletion still counts until the event loop has removed it.
		int Closures (QObject *parent)
		{
			return parent->findChildren<Util::SlotClosureBase*> ().size ();
		}

		// Counts at the proxy instead of at a chat, so the number can still be read after the
		// chat's entry is destroyed.
		int LocalMessages ()
		{
			return Host_.GetProxy ()->Calls_.filter ("MakeLocalMessage:").size ();
		}
	};

	// A later pair replaces an earlier one with the same key. Calls can be nested, since a map
	// fits in a QVariant: the outer keys are then resources and the inner ones their client
	// details.
	QVariantMap Info (std::initializer_list<std::pair<QString, QVariant>> pairs)
	{
		QVariantMap result;
		for (const auto& [key, value] : pairs)
			result [key] = value;
		return result;
	}
}

// QtTest runs the private slots as tests, except those ending in _data, which fill the table for
// the slot of the same name. Nothing is kept in the class itself, so the tests do not depend on
// their order.
class OrvelleQueryTest : public QObject
{
	Q_OBJECT
private slots:
	// An empty "line" column means that the value must leave no list item at all, not even its
	// title.
	void vcardValues_data ()
	{
		QTest::addColumn<QString> ("title");
		QTest::addColumn<QVariant> ("value");
		QTest::addColumn<QString> ("line");

		// A new QImage has uninitialised pixels; the fill gives it defined content before it is
		// encoded.
		QImage image { 2, 2, QImage::Format_RGB32 };
		image.fill (Qt::red);

		QTest::newRow ("text") << "Name" << QVariant { "Carol <script>x</script>" }
				<< "<strong>Name:</strong> Carol &lt;script&gt;x&lt;/script&gt;";
		QTest::newRow ("escaped title") << "<b>T</b>" << QVariant { "v" } << "<strong>&lt;b&gt;T&lt;/b&gt;:</strong> v";
		QTest::newRow ("list") << "Mail" << QVariant { QStringList { "a@x", "<b>" } }
				<< "<strong>Mail:</strong> <ul><li>a@x</li><li>&lt;b&gt;</li></ul>";
		QTest::newRow ("date") << "Birthday" << QVariant { QDate { 2024, 3, 5 } }
				<< "<strong>Birthday:</strong> Dienstag, 5. März 2024";
		// The expected source comes from the same helper and image, so this row checks how the
		// image is embedded, not how it is encoded.
		QTest::newRow ("image") << "Photo" << QVariant::fromValue (image)
				<< "<strong>Photo:</strong> <img src='" + Util::GetAsBase64Src (image) + "' alt=''/>";
		// A type that QVariant can hold but the report has no format for is named in the output
		// instead of being dropped.
		QTest::newRow ("other type") << "Place" << QVariant { QPointF { 1, 2 } }
				<< "<strong>Place:</strong> unhandled data type QPointF";
		// From here on the values count as empty although most of them are valid variants:
		// emptiness is judged by the content for each type.
		QTest::newRow ("null") << "Null" << QVariant {} << QString {};
		QTest::newRow ("null text") << "Null text" << QVariant { QString {} } << QString {};
		QTest::newRow ("empty text") << "Empty" << QVariant { QString { "" } } << QString {};
		QTest::newRow ("empty list") << "None" << QVariant { QStringList {} } << QString {};
		QTest::newRow ("invalid date") << "Never" << QVariant { QDate {} } << QString {};
		QTest::newRow ("null image") << "Blank" << QVariant::fromValue (QImage {}) << QString {};
	}

	// A contact chat without argument or history shows the contact.
	void vcardValues ()
	{
		QFETCH (QString, title);
		QFETCH (QVariant, value);
		QFETCH (QString, line);
		QueryFixture f;
		// Nick gives the report one known item, so rows with an empty line check that just the
		// second item is dropped.
		f.Contact_->MetaInfo_ = { { "Nick", "carol" }, { title, value } };
		f.Host_.Type (f.Contact_, "/vcard");
		// The glue closes Nick's item and opens the next one. With an empty line nothing is added,
		// and the list ends right after "carol".
		const QString extra = line.isEmpty () ? QString {} : "</li><li>" + line;
		QCOMPARE (f.Host_.Shown (f.Contact_),
				QStringList { "* carol@host:<br/><ul><li><strong>Nick:</strong> carol" + extra + "</li></ul>" });
	}

	// The argument holds one target per line, and a target that fails must not stop those after
	// it.
	void vcardTargets_data ()
	{
		QTest::addColumn<QString> ("chat");
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("shown");
		const QString dave = "dave:<br/><ul><li><strong>Nick:</strong> D</li></ul>";
		// Erin has no metainformation and dave has some, so a note and a report mix here, in the
		// order typed.
		QTest::newRow ("two lines in order") << "carol" << "/vcard erin\ndave"
				<< QStringList { "* erin" + Waiting, "* " + dave };
		// Only the lookup ignores the outer spaces. The argument is " dave ", so the header has
		// two spaces before the name and one before the colon.
		QTest::newRow ("spaces trimmed, shown as typed") << "carol" << "/vcard  dave "
				<< QStringList { "*  dave :<br/><ul><li><strong>Nick:</strong> D</li></ul>" };
		QTest::newRow ("unresolved") << "carol" << "/vcard <nobody>\ndave"
				<< QStringList { "* Unable to resolve <em>&lt;nobody&gt;</em>.", "* " + dave };
		// The entry does exist under this name, unlike the one in the row above, so the message is
		// about the missing support. The name is escaped in both.
		QTest::newRow ("no metainformation") << "carol" << "/vcard erin<"
				<< QStringList { "* <em>erin&lt;</em> doesn't support extended metainformation." };
		// A room offers no default target, unlike a contact chat, so the command ends without a
		// line.
		QTest::newRow ("room without argument or message") << "room" << "/vcard" << QStringList {};
		QTest::newRow ("room participant") << "room" << "/vcard bob"
				<< QStringList { "* bob" + Waiting };
	}

	void vcardTargets ()
	{
		QFETCH (QString, chat);
		QFETCH (QString, text);
		QFETCH (QStringList, shown);
		QueryFixture f;
		f.Dave_->MetaInfo_ = { { "Nick", "D" } };
		// With the interface switched off the entry can still be resolved by name but offers no
		// metainformation.
		const auto noMeta = f.Host_.AddEntry (f.Acc_, Tolvek::EntryKindContact, "erin<", "x@host");
		noMeta->SetInterfaceEnabled<Tolvek::IMetaInfoEntry> (false);
		const auto chatEntry = chat == "room" ? f.Room_ : f.Contact_;
		f.Host_.Type (chatEntry, text);
		QCOMPARE (f.Host_.Shown (chatEntry), shown);
	}

	// Two empty targets and three updates: one closure per target, the
	// waiting note once each, and one report of every ID per update.
	void vcardWaitsOncePerTarget ()
	{
		QueryFixture f;
		f.Host_.Type (f.Contact_, "/vcard dave\nerin");
		QCOMPARE (f.Host_.Shown (f.Contact_), (QStringList { "* dave" + Waiting, "* erin" + Waiting }));
		// The closures hang on the entry that is waited for, not on the chat, so they can be
		// counted for each target.
		QCOMPARE (f.Closures (f.Dave_), 1);
		QCOMPARE (f.Closures (f.Erin_), 1);

		// Still nothing known of dave: he is waited for again, erin's wait stays single.
		f.Dave_->UpdateMetaInfo ({});
		// Index 2 skips the two waiting notes. The empty update must not repeat dave's note.
		QCOMPARE (f.ShownSince (f.Contact_, 2), QStringList {});
		// Polled because the used closure may still be there beside its successor until the event
		// loop runs.
		QTRY_COMPARE (f.Closures (f.Dave_), 1);
		QCOMPARE (f.Closures (f.Erin_), 1);

		f.Erin_->UpdateMetaInfo ({ { "Nick", "E" } });
		const QString erin = "* erin:<br/><ul><li><strong>Nick:</strong> E</li></ul>";
		// Dave still has nothing to show, so this report holds erin alone.
		QCOMPARE (f.ShownSince (f.Contact_, 2), QStringList { erin });
		QTRY_COMPARE (f.Closures (f.Erin_), 0);
		QCOMPARE (f.Closures (f.Dave_), 1);

		f.Dave_->UpdateMetaInfo ({ { "Nick", "D" } });
		const QString dave = "* dave:<br/><ul><li><strong>Nick:</strong> D</li></ul>";
		// Dave's update reports both targets in typed order, so erin appears a second time
		// although nothing about her changed.
		QCOMPARE (f.ShownSince (f.Contact_, 3), (QStringList { dave, erin }));
		QTRY_COMPARE (f.Closures (f.Dave_), 0);

		// Both waits are over, so bare signals must add nothing: two notes, one report of erin,
		// then dave and erin make 5 lines.
		emit f.Dave_->vcardUpdated ();
		emit f.Erin_->vcardUpdated ();
		QCOMPARE (f.Host_.Shown (f.Contact_).size (), 5);
	}

	// The info column maps a resource to its own map of details, and the test copies these maps
	// into the contact.
	void version_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QStringList> ("resources");
		QTest::addColumn<QVariantMap> ("info");
		QTest::addColumn<bool> ("queriable");
		QTest::addColumn<QStringList> ("shown");
		const auto known = Info ({ { "client_version", "1.0" } });
		// The items have a fixed order of type, name, version and OS. The unknown key "other" is
		// ignored, and the phone's empty version gives no item.
		QTest::newRow ("one header per resource") << "/version" << QStringList { "laptop", "phone" }
				<< Info ({ { "laptop", Info ({ { "client_type", "pc" }, { "client_name", "Psi<b>" },
						{ "client_version", "1.0" }, { "client_os", "Linux" }, { "other", "x" } }) },
					{ "phone", Info ({ { "client_version", "" }, { "client_os", "Droid" } }) } })
				<< true
				<< QStringList { "* Client information for carol@host/laptop:<ul><li><strong>Type:</strong> pc</li>"
						"<li><strong>Name:</strong> Psi&lt;b&gt;</li><li><strong>Version:</strong> 1.0</li>"
						"<li><strong>OS:</strong> Linux</li></ul>",
					"* Client information for carol@host/phone:<ul><li><strong>OS:</strong> Droid</li></ul>" };
		// If the empty variant is the only one, the header shows the target as typed, with its
		// extra space, instead of an ID with a resource.
		QTest::newRow ("only an empty variant") << "/version  carol" << QStringList { "" }
				<< Info ({ { "", known } }) << true
				<< QStringList { "* Client information for  carol:<ul><li><strong>Version:</strong> 1.0</li></ul>" };
		// As soon as there is a second variant, the headers use ID and resource, which leaves a
		// bare slash after the ID for the empty one.
		QTest::newRow ("empty variant among others") << "/version carol" << QStringList { "", "x" }
				<< Info ({ { "", known }, { "x", known } }) << true
				<< QStringList { "* Client information for carol@host/:<ul><li><strong>Version:</strong> 1.0</li></ul>",
					"* Client information for carol@host/x:<ul><li><strong>Version:</strong> 1.0</li></ul>" };
		QTest::newRow ("no resources") << "/version" << QStringList {} << QVariantMap {} << true << QStringList {};
		// Nobody can be asked here, so the line comes at once, without the wait that
		// versionTimesOut goes through.
		QTest::newRow ("not queriable, nothing known") << "/version" << QStringList { "laptop" }
				<< QVariantMap {} << false
				<< QStringList { "* Client information for carol@host/laptop:no information available." };
		QTest::newRow ("unresolved") << "/version <x>" << QStringList { "laptop" } << QVariantMap {} << true
				<< QStringList { "* Unable to resolve <em>&lt;x&gt;</em>." };
	}

	void version ()
	{
		QFETCH (QString, text);
		QFETCH (QStringList, resources);
		QFETCH (QVariantMap, info);
		QFETCH (bool, queriable);
		QFETCH (QStringList, shown);
		QueryFixture f;
		f.Contact_->Resources_ = resources;
		// Rows with an empty map skip this loop and leave the contact's client information as the
		// fixture made it.
		for (auto i = info.begin (); i != info.end (); ++i)
			f.Contact_->ClientInfo_ [i.key ()] = i.value ().toMap ();
		f.Contact_->SetInterfaceEnabled<Tolvek::IHaveQueriableVersion> (queriable);
		f.Host_.Type (f.Contact_, text);
		QCOMPARE (f.Host_.Shown (f.Contact_), shown);
		// In these rows the details are known, there is no resource to ask about, or the target
		// cannot be asked, so no request may go out.
		QVERIFY (f.Contact_->Calls_.filter ("RequestVersion").isEmpty ());
	}

	// The answer comes first: the timer goes with the closure, a later answer shows nothing.
	void versionAnswered ()
	{
		QueryFixture f;
		// Only the phone's details are set, so it is reported at once while the laptop's have to
		// be requested.
		f.Contact_->ClientInfo_ ["phone"] = Info ({ { "client_version", "2" } });
		f.Host_.Type (f.Contact_, "/version");
		QCOMPARE (f.Contact_->Calls_.filter ("RequestVersion"), QStringList { "RequestVersion:laptop" });
		QCOMPARE (f.Host_.Shown (f.Contact_),
				QStringList { "* Client information for carol@host/phone:<ul><li><strong>Version:</strong> 2</li></ul>" });

		// A QPointer turns null when its object is deleted, which is how the end of the timer is
		// seen below.
		const QPointer<FakeImPending> pending { f.Contact_->LastPending () };
		const QPointer<QTimer> timer { pending->findChild<QTimer*> (Orv::VersionTimerName) };
		QVERIFY (timer);
		QVERIFY (timer->isSingleShot ());
		QVERIFY (timer->isActive ());
		// The interval is in milliseconds, so this is 10 s. The precise type matters because a
		// coarse timer may be off by 5 percent and could fire half a second early.
		QCOMPARE (timer->interval (), 10000);
		QCOMPARE (timer->timerType (), Qt::PreciseTimer);

		pending->AnswerVersion (Info ({ { "client_name", "Gajim" } }));
		// Again before the closure's deferred deletion, and after it.
		pending->AnswerVersion ({});
		QCOMPARE (f.ShownSince (f.Contact_, 1),
				QStringList { "* Client information for carol@host/laptop:<ul><li><strong>Name:</strong> Gajim</li></ul>" });
		QTRY_VERIFY (!timer);
		QCOMPARE (f.Closures (pending), 0);
		pending->AnswerVersion ({});
		// One line for the phone and one for the laptop; the answers after the first added none.
		QCOMPARE (f.Host_.Shown (f.Contact_).size (), 2);
	}

	// Nothing comes within 10 s: what is known then is shown, a later answer shows nothing.
	void versionTimesOut ()
	{
		QueryFixture f;
		// A single resource without details leaves nothing to show at first, so the first line
		// must come from the timeout.
		f.Contact_->Resources_ = QStringList { "laptop" };
		QElapsedTimer elapsed;
		elapsed.start ();
		f.Host_.Type (f.Contact_, "/version");
		QCOMPARE (f.Host_.Shown (f.Contact_), QStringList {});
		// Polling keeps the event loop running, which the timer needs. The 60 s are just an upper
		// limit; the wait ends as soon as the line appears.
		QTRY_COMPARE_WITH_TIMEOUT (f.Host_.Shown (f.Contact_),
				QStringList { "* Client information for carol@host/laptop:no information available." }, 60000);
		// Proves that the line did not come early, with 100 ms of tolerance below the 10 s.
		QVERIFY (elapsed.elapsed () >= 9900);

		// The pending object outlives the closure that waited on it, so a late answer can still be
		// sent through it.
		const QPointer<FakeImPending> pending { f.Contact_->LastPending () };
		QTRY_COMPARE (f.Closures (pending), 0);
		pending->AnswerVersion (Info ({ { "client_version", "3" } }));
		QCOMPARE (f.Host_.Shown (f.Contact_).size (), 1);
	}

	// The offset is in seconds and is subtracted from the contact's clock to get UTC. For 19800,
	// which is 5 h 30 min, 12:00 becomes 06:30; for -3600 it becomes 13:00.
	void time_data ()
	{
		QTest::addColumn<QVariant> ("offset");
		QTest::addColumn<QString> ("zone");
		QTest::addColumn<QString> ("utc");
		QTest::newRow ("+05:30") << QVariant { 19800 } << "+05:30" << "2024-03-05T06:30:00Z";
		QTest::newRow ("-01:00") << QVariant { -3600 } << "-01:00" << "2024-03-05T13:00:00Z";
		QTest::newRow ("none") << QVariant {} << "+00:00" << "2024-03-05T12:00:00Z";
		// Negating INT_MIN overflows an int, so the sum needs 64 bits. 2147483648 s are 24855 days
		// and 03:14:08, which moves noon to 15:14:08 in 2092. The zone shows just the hours and
		// minutes left after whole days.
		QTest::newRow ("int min") << QVariant { INT_MIN } << "-03:14" << "2092-03-23T15:14:08Z";
		// The smallest 64-bit value is written as a difference because its magnitude does not fit
		// a signed literal. The result must equal that of a missing offset.
		QTest::newRow ("beyond 32 bits") << QVariant { Q_INT64_C (-9223372036854775807) - 1 }
				<< "+00:00" << "2024-03-05T12:00:00Z";
	}

	void time ()
	{
		QFETCH (QVariant, offset);
		QFETCH (QString, zone);
		QFETCH (QString, utc);
		QueryFixture f;
		f.Contact_->Resources_ = QStringList { "laptop" };
		// Indexing creates the laptop's map, and the reference writes straight into the contact's
		// data.
		auto& info = f.Contact_->ClientInfo_ ["laptop"];
		// The value is the contact's own clock reading, merely marked as UTC, which is why the
		// local time line ends in Z too.
		info ["client_time"] = QDateTime { QDate { 2024, 3, 5 }, QTime { 12, 0 }, Qt::UTC };
		// For an invalid offset the key is left out, so the row tests a missing entry, not a null
		// one.
		if (offset.isValid ())
			info ["client_tzo"] = offset;
		f.Host_.Type (f.Contact_, "/time");
		QCOMPARE (f.Host_.Shown (f.Contact_), QStringList { "* Entity time for carol@host:<ul><li>"
				"Current time for carol@host/laptop:<ul><li>Local time: 2024-03-05T12:00:00Z</li><li>Timezone: " + zone +
				"</li><li>UTC time: " + utc + "</li></ul></li></ul>" });
		QVERIFY (f.Contact_->Calls_.filter ("RequestEntityTime").isEmpty ());
	}

	void timeOtherTargets ()
	{
		QueryFixture f;
		f.Dave_->SetInterfaceEnabled<Tolvek::IHaveEntityTime> (false);
		// As with /version, a lone empty variant makes the header use the typed text, here with
		// the leading space of the third line.
		f.Erin_->Resources_ = QStringList { "" };
		f.Erin_->ClientInfo_ [""] = Info ({ { "client_time", QDateTime { QDate { 2024, 1, 1 }, QTime { 0, 0 }, Qt::UTC } } });
		f.Host_.Type (f.Contact_, "/time <d>\ndave\n erin");
		QCOMPARE (f.Host_.Shown (f.Contact_), (QStringList { "* Unable to resolve <em>&lt;d&gt;</em>.",
				"* dave does not support querying time.",
				"* Entity time for  erin:<ul><li>Current time for  erin:<ul><li>Local time: 2024-01-01T00:00:00Z</li>"
				"<li>Timezone: +00:00</li><li>UTC time: 2024-01-01T00:00:00Z</li></ul></li></ul>" }));
	}

	// A missing time is asked for once a command, with the first variant that lacks
	// one, and reported after the update; an answer still without it is not asked again.
	void timeRequestedOnce ()
	{
		QueryFixture f;
		// Dave lacks a time for his single variant. Carol lacks it for phone and tablet, and phone
		// comes first.
		f.Dave_->Resources_ = QStringList { "" };
		f.Contact_->Resources_ = QStringList { "laptop", "phone", "tablet" };
		const QDateTime noon { QDate { 2024, 3, 5 }, QTime { 12, 0 }, Qt::UTC };
		f.Contact_->ClientInfo_ ["laptop"] = Info ({ { "client_time", noon } });
		const QString laptop = "<li>Current time for carol@host/laptop:<ul><li>Local time: 2024-03-05T12:00:00Z</li>"
				"<li>Timezone: +00:00</li><li>UTC time: 2024-03-05T12:00:00Z</li></ul></li>";
		const QString phone = "<li>Current time for carol@host/phone:<ul><li>Local time: 2024-03-05T12:00:00Z</li>"
				"<li>Timezone: +01:00</li><li>UTC time: 2024-03-05T11:00:00Z</li></ul></li>";

		f.Host_.Type (f.Contact_, "/time dave\ncarol");
		// Dave has nothing to report yet and gets no line, not even a note as /vcard would give.
		QCOMPARE (f.Host_.Shown (f.Contact_), QStringList { "* Entity time for carol:<ul>" + laptop + "</ul>" });
		// The text after the colon is the variant asked for, which is empty for dave.
		QCOMPARE (f.Dave_->Calls_.filter ("RequestEntityTime"), QStringList { "RequestEntityTime:" });
		QCOMPARE (f.Contact_->Calls_.filter ("RequestEntityTime"), QStringList { "RequestEntityTime:phone" });

		// The answer still lacks dave's time: all IDs are reported again, nobody asked again.
		f.Dave_->UpdateEntityTime ({}, Info ({ { "client_tzo", 0 } }));
		QCOMPARE (f.ShownSince (f.Contact_, 1), QStringList { "* Entity time for carol:<ul>" + laptop + "</ul>" });
		f.Contact_->UpdateEntityTime ("phone", Info ({ { "client_time", noon }, { "client_tzo", 3600 } }));
		// Noon with an offset of 3600 s gives 11:00 UTC for the phone. The tablet is still unknown
		// and is left out without a new request.
		QCOMPARE (f.ShownSince (f.Contact_, 2), QStringList { "* Entity time for carol:<ul>" + laptop + phone + "</ul>" });
		QCOMPARE (f.Dave_->Calls_.filter ("RequestEntityTime").size (), 1);
		QCOMPARE (f.Contact_->Calls_.filter ("RequestEntityTime").size (), 1);

		QTRY_COMPARE (f.Closures (f.Contact_) + f.Closures (f.Dave_), 0);
		emit f.Dave_->entityTimeUpdated ();
		emit f.Contact_->entityTimeUpdated ();
		// The command and the two updates gave one line each; the bare signals find no closure
		// left.
		QCOMPARE (f.Host_.Shown (f.Contact_).size (), 3);
	}

	// "setup" names what is switched off before the command. "answer" is a tiny script: "ping"
	// with milliseconds, or "last" with seconds and the number of the context. "calls" lists calls
	// that must be among those recorded, and "warning" is a pattern for the log.
	void discoPingLast_data ()
	{
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("setup");
		QTest::addColumn<QString> ("answer");
		QTest::addColumn<QStringList> ("shown");
		QTest::addColumn<QStringList> ("calls");
		QTest::addColumn<QString> ("warning");
		const QStringList none;
		QTest::newRow ("disco resolved") << "/disco dave" << "" << "" << none
				<< QStringList { "OpenDiscoSession", "gotSDSession:session", "start:dave@host" } << "";
		// A target that resolves to no entry is still a valid address for discovery, so no error
		// is shown.
		QTest::newRow ("disco unresolved") << "/disco conf.example\n dave" << "" << "" << none
				<< QStringList { "start:conf.example", "start:dave@host" } << "";
		QTest::newRow ("disco without support") << "/disco dave" << "no disco" << "" << QStringList {
				"* carol's account does not support service discovery." } << none << "";
		// The support is there but opening fails, so the call is recorded and the message differs
		// from the row above.
		QTest::newRow ("disco no session") << "/disco <s>" << "no sessions" << "" << QStringList {
				"* Unable to create service discovery session for <em>&lt;s&gt;</em>." } << QStringList { "OpenDiscoSession" } << "";
		QTest::newRow ("ping") << "/ping dave" << "" << "ping 42" << QStringList { "* Pong from dave: 42 ms." }
				<< QStringList { "SendPing:" } << "";
		QTest::newRow ("ping unresolved") << "/ping <x>" << "" << "" << QStringList { "* Unable to resolve <em>&lt;x&gt;</em>." }
				<< none << "";
		QTest::newRow ("ping without support") << "/ping dave" << "no pings" << "" << QStringList {
				"* dave does not support pinging." } << none << "";
		// Shows the same text as missing support, but here the ping was tried, as the recorded
		// call proves.
		QTest::newRow ("ping no pending object") << "/ping dave" << "no pending" << "" << QStringList {
				"* dave does not support pinging." } << QStringList { "SendPing:" } << "";
		QTest::newRow ("ping answer no ping") << "/ping dave" << "" << "not a ping" << none
				<< QStringList { "SendPing:" } << "is no IPendingPing";
		// 90061 s are 86400 + 3600 + 60 + 1, so one day and 01:01:01. The day part is left out
		// when it is zero, as in the next row.
		QTest::newRow ("last activity") << "/last dave" << "" << "last 90061 0"
				<< QStringList { "* Last activity of dave: 1 day(s), 01:01:01." }
				<< QStringList { "RequestLastActivity:dave@host:" } << "";
		QTest::newRow ("last connection") << "/last dave" << "" << "last 59 1"
				<< QStringList { "* Last connection of dave: 00:00:59." } << none << "";
		QTest::newRow ("uptime by id") << "/last server.example" << "" << "last 3600 2"
				<< QStringList { "* server.example's uptime: 01:00:00." }
				<< QStringList { "RequestLastActivityById:server.example" } << "";
		// The request keeps the spaces and brackets as typed; just the shown text is escaped.
		QTest::newRow ("id as written") << "/last  <b> " << "" << "last 1 2"
				<< QStringList { "*  &lt;b&gt; 's uptime: 00:00:01." }
				<< QStringList { "RequestLastActivityById: <b> " } << "";
		// A number outside the known contexts gives an empty line in the chat and names itself in
		// the log.
		QTest::newRow ("unknown context") << "/last dave" << "" << "last 5 7" << QStringList { "* " } << none
				<< "unknown context 7";
		QTest::newRow ("last without support") << "/last dave" << "no last" << "" << QStringList {
				"* dave does not support last activity." } << none << "";
		// No entry has this name, so the request goes by ID, and the account is the one that
		// returns no pending object.
		QTest::newRow ("last no pending object") << "/last far" << "no pending" << "" << QStringList {
				"* far does not support last activity." } << QStringList { "RequestLastActivityById:far" } << "";
		QTest::newRow ("last answer no request") << "/last dave" << "" << "not a request" << none
				<< none << "is no IPendingLastActivityRequest";
	}

	void discoPingLast ()
	{
		QFETCH (QString, text);
		QFETCH (QString, setup);
		QFETCH (QString, answer);
		QFETCH (QStringList, shown);
		QFETCH (QStringList, calls);
		QFETCH (QString, warning);
		QueryFixture f;
		// Must happen before the command is typed. "no pending" changes both objects, because
		// pings get their pending object from dave and last activity gets it from the account.
		if (setup == "no disco")
			f.Acc_->SetInterfaceEnabled<Tolvek::IHaveServiceDiscovery> (false);
		else if (setup == "no sessions")
			f.Acc_->MakesDiscoSessions_ = false;
		else if (setup == "no pings")
			f.Dave_->SetInterfaceEnabled<Tolvek::IHavePings> (false);
		else if (setup == "no pending")
			f.Dave_->GivesPending_ = f.Acc_->GivesPending_ = false;
		else if (setup == "no last")
			f.Acc_->SetInterfaceEnabled<Tolvek::ISupportLastActivity> (false);

		f.Host_.Type (f.Contact_, text);
		// With an answer still to come, the command itself must stay silent.
		if (!answer.isEmpty ())
			QCOMPARE (f.Host_.Shown (f.Contact_), QStringList {});

		// Stays null where nothing was requested, so the second answer further down is guarded.
		const auto pending = text.startsWith ("/ping") ? f.Dave_->LastPending () : f.Acc_->LastPending ();
		// Has to be registered before the answer, since the warning is logged while it is handled.
		// The test also fails if the warning never comes.
		if (!warning.isEmpty ())
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { warning });
		// Splitting an empty answer gives one empty string, so the first element exists in each
		// row.
		const auto& args = answer.split (' ');
		if (args [0] == "ping")
			pending->AnswerPing (args [1].toInt ());
		else if (args [0] == "last")
			pending->AnswerLastActivity (args [1].toInt (), static_cast<Context> (args [2].toInt ()));
		else if (answer == "not a ping")
		{
			// Switched off after the command was accepted, so just the handling of the answer
			// meets an object without the interface.
			pending->SetInterfaceEnabled<Tolvek::IPendingPing> (false);
			pending->AnswerPing (1);
		}
		else if (answer == "not a request")
		{
			pending->SetInterfaceEnabled<Tolvek::IPendingLastActivityRequest> (false);
			pending->AnswerLastActivity (1, Context::Activity);
		}
		QCOMPARE (f.Host_.Shown (f.Contact_), shown);
		if (pending)
		{
			// Answered once: a second answer finds nothing.
			pending->AnswerPing (2);
			pending->AnswerLastActivity (2, Context::Activity);
			QCOMPARE (f.Host_.Shown (f.Contact_), shown);
		}

		// Puts the calls on the account, on dave and on the discovery sessions into one list; an
		// address that a session was started with gets the prefix "start:".
		QStringList got = f.Acc_->Calls_ + f.Dave_->Calls_;
		for (const auto& session : f.Acc_->DiscoSessions_)
			if (const auto disco = qobject_cast<FakeImDiscoSession*> (session))
				for (const auto& target : disco->Started_)
					got << "start:" + target;
		// Checks presence only. Order and additional calls are not compared, so an empty list
		// demands nothing.
		for (const auto& call : calls)
			QVERIFY2 (got.contains (call), qPrintable (call + " not in " + got.join (", ")));
		// The account may be handed only sessions that it opened itself.
		for (const auto& session : f.Acc_->GotSessions_)
			QVERIFY (f.Acc_->DiscoSessions_.contains (session));
		// Where discovery succeeds, no opened session may be lost on the way to the account.
		if (text.startsWith ("/disco") && setup.isEmpty ())
			QCOMPARE (f.Acc_->GotSessions_.size (), f.Acc_->DiscoSessions_.size ());
	}

	void lastDurations_data ()
	{
		QTest::addColumn<int> ("seconds");
		QTest::newRow ("day, hour, minute, second") << 86400 + 3600 + 60 + 1;
		QTest::newRow ("zero") << 0;
		// As an unsigned 32-bit number, -1 is 4294967295 s, or 49710 days and 06:28:15.
		QTest::newRow ("negative read as unsigned") << -1;
	}

	void lastDurations ()
	{
		QFETCH (int, seconds);
		QueryFixture f;
		f.Host_.Type (f.Contact_, "/last dave");
		// The expected text uses the same formatting helper, so this checks how the number is
		// converted; fixed texts are checked in discoPingLast.
		f.Acc_->LastPending ()->AnswerLastActivity (seconds, Context::Activity);
		QCOMPARE (f.Host_.Shown (f.Contact_), QStringList { "* Last activity of dave: " +
				Util::MakeTimeFromLong (static_cast<quint32> (seconds)) + "." });
	}

	void noIdsInRoom ()
	{
		QueryFixture f;
		// The room counterpart of /vcard is a row of vcardTargets. The lists of calls are compared
		// too, so a silent request would be noticed.
		for (const auto& command : { "/version", "/time", "/disco", "/ping", "/last" })
			f.Host_.Type (f.Room_, command);
		QCOMPARE (f.Host_.Shown (f.Room_), QStringList {});
		QCOMPARE (f.Acc_->Calls_, QStringList {});
		QCOMPARE (f.Room_->Calls_, QStringList {});
	}

	// The chat is closed and its entry destroyed before the answer: nothing is shown.
	void chatGoneBeforeAnswer_data ()
	{
		QTest::addColumn<QString> ("command");
		for (const auto& command : { "/vcard", "/version", "/time", "/ping", "/last" })
			QTest::newRow (command) << command;
	}

	void chatGoneBeforeAnswer ()
	{
		QFETCH (QString, command);
		QueryFixture f;
		// The version and time commands need a resource to ask about.
		f.Dave_->Resources_ = QStringList { "laptop" };
		// Erin's entry is just the chat that the command is typed in; dave is the target and
		// survives.
		f.Host_.Type (f.Erin_, command + " dave");
		// Taken after the command, because /vcard has already shown its waiting note by now.
		const auto before = f.LocalMessages ();
		// Used for /version, /ping and /last only; the other two are answered through an update of
		// the entry.
		const QPointer<FakeImPending> pending { command == "/last" ? f.Acc_->LastPending () : f.Dave_->LastPending () };
		f.Host_.RemoveEntry (f.Erin_);

		if (command == "/vcard")
			f.Dave_->UpdateMetaInfo ({ { "Nick", "D" } });
		else if (command == "/time")
			f.Dave_->UpdateEntityTime ("laptop", Info ({ { "client_time", QDateTime::currentDateTimeUtc () } }));
		else if (command == "/version")
			pending->AnswerVersion (Info ({ { "client_version", "1" } }));
		else if (command == "/ping")
			pending->AnswerPing (5);
		else
			pending->AnswerLastActivity (5, Context::Uptime);
		// Gives queued calls a chance to show something before the count is compared.
		QCoreApplication::processEvents ();
		QCOMPARE (f.LocalMessages (), before);
		// The waits must end even though there was no chat left to show their result in.
		QTRY_COMPARE (f.Closures (f.Dave_) + f.Closures (f.Acc_), 0);
	}

	// A host whose version request outlives the entry: the participant leaves
	// within the 10 s, neither the answer nor the timer shows anything.
	void versionTargetGone ()
	{
		QueryFixture f;
		f.Bob_->Resources_ = QStringList { "r" };
		f.Host_.Type (f.Room_, "/version bob");
		// The test becomes the owner. The object has to leave its parent before bob is removed, or
		// it would be destroyed with him and then a second time here.
		std::unique_ptr<FakeImPending> pending { f.Bob_->LastPending () };
		pending->setParent (nullptr);
		const QPointer<QTimer> timer { pending->findChild<QTimer*> (Orv::VersionTimerName) };
		QVERIFY (timer);
		const auto before = f.LocalMessages ();

		f.Host_.RemoveEntry (f.Bob_);
		// Makes the timeout due in the next pass of the event loop instead of after 10 s, so
		// answer and timer compete at once.
		if (timer)
			timer->start (0);
		pending->AnswerVersion ({});
		QTRY_VERIFY (!timer);
		QCOMPARE (f.LocalMessages (), before);
		QCOMPARE (f.Closures (pending.get ()), 0);
	}
};

// The generated meta-object code is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN (OrvelleQueryTest)
#include "querytest.moc"
