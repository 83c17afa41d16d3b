/*
 * Pins down the entities that the builders in util/xpc/util.h produce: payload, MIME type,
 * parameter flags and the map of additional fields. Tests with several cases take their rows from
 * the matching _data function, build an entity and compare it with an expected map. Those maps
 * spell many keys as literal strings, so a changed constant is caught as well as a changed
 * builder. Additional fields are compared as a whole where possible, so an unexpected extra key
 * fails too.
 */
#include <QtTest>
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <util/xpc/util.h>

using namespace Velnor;

namespace
{
	// Plain notifications, events and cancels carry exactly this type; the type of a rule starts
	// with it.
	const QString NotificationMime = QStringLiteral ("x-velnor/notification");

	/* Compares the maps key by key, including each value's type. */
	void CompareExtras (const QVariantMap& actual, const QVariantMap& expected)
	{
		// QMap returns its keys sorted, so insertion order plays no part, and a missing or extra
		// key fails here. On failure the macro returns from this helper only: the test is marked
		// failed, but the caller carries on.
		QCOMPARE (actual.keys (), expected.keys ());
		for (auto i = expected.begin (); i != expected.end (); ++i)
		{
			const auto& value = actual.value (i.key ());
			// Comparing QVariants may convert between types, so the int 1 and the string "1" can
			// count as equal. The type is therefore checked first.
			QVERIFY2 (value.userType () == i->userType (), qPrintable (i.key ()));
			// Qt treats a null and an empty QString as equal, so this does not tell them apart.
			QVERIFY2 (value == *i, qPrintable (i.key ()));
		}
	}
}

class EntityBuildersTest : public QObject
{
	Q_OBJECT
private slots:
	void makeEntityCopiesFields ();
	void makeNotification_data ();
	void makeNotification ();
	void makePZ_data ();
	void makePZ ();
	void cancelFromEvent_data ();
	void cancelFromEvent ();
	void cancelFromIds ();
	void rule_data ();
	void rule ();
	void ruleFields ();
};

void EntityBuildersTest::makeEntityCopiesFields ()
{
	// With only a payload given, the other fields keep their empty defaults and no flag is set.
	const auto& bare = Util::MakeEntity (QUrl { "http://example.org/" });
	QCOMPARE (bare.Payload_, QVariant { QUrl { "http://example.org/" } });
	QVERIFY (bare.Location_.isEmpty ());
	QVERIFY (bare.Mime_.isEmpty ());
	QCOMPARE (static_cast<int> (bare.Parameters_), 0);
	QVERIFY (bare.Additional_.isEmpty ());

	const auto& full = Util::MakeEntity (QStringLiteral ("text"), "/tmp/x", UserAction | FromEnvironment, "text/plain");
	QCOMPARE (full.Location_, QString { "/tmp/x" });
	QCOMPARE (full.Mime_, QString { "text/plain" });
	// The two flags passed in give the two bits 0x1000 and 0x8; MakeEntity adds none of its own.
	QCOMPARE (static_cast<int> (full.Parameters_), 0x1008);
	QVERIFY (full.Additional_.isEmpty ());
}

void EntityBuildersTest::makeNotification_data ()
{
	QTest::addColumn<QString> ("header");
	QTest::addColumn<QString> ("text");
	QTest::addColumn<int> ("priority");

	// Priorities travel through the table as int, which needs no metatype declaration, and are
	// cast back to the enum in the test.
	QTest::newRow ("info") << "Header" << "Body" << static_cast<int> (PriorityInfo);
	QTest::newRow ("critical") << "Alarm" << "Now" << static_cast<int> (PriorityCritical);
	QTest::newRow ("empty text") << "Only header" << "" << static_cast<int> (PriorityLow);
	QTest::newRow ("null text") << "Only header" << QString () << static_cast<int> (PriorityWarning);
}

void EntityBuildersTest::makeNotification ()
{
	QFETCH (QString, header);
	QFETCH (QString, text);
	QFETCH (int, priority);

	const auto& e = Util::MakeNotification (header, text, static_cast<Priority> (priority));
	// The type is checked before the text because toString would also convert other payloads, such
	// as a QUrl.
	QCOMPARE (e.Payload_.userType (), static_cast<int> (QMetaType::QString));
	QCOMPARE (e.Payload_.toString (), header);
	QVERIFY (e.Location_.isNull ());
	QCOMPARE (e.Mime_, NotificationMime);
	// Two bits, 0x800 and 0x200. The event, cancel and rule builders below set the same value.
	QCOMPARE (static_cast<int> (e.Parameters_), 0xA00);
	// Priority has to be stored as a plain int and not as the enum, and the "Text" key has to
	// exist even when the text is null.
	CompareExtras (e.Additional_,
			{
				{ "Text", QVariant { text } },
				{ "Priority", QVariant { priority } }
			});
}

void EntityBuildersTest::makePZ_data ()
{
	QTest::addColumn<int> ("delta");
	QTest::addColumn<int> ("count");
	QTest::addColumn<QString> ("fullText");
	QTest::addColumn<QString> ("extendedText");
	// Holds the keys that depend on the row; the test merges them into those common to all rows.
	QTest::addColumn<QVariantMap> ("varying");

	// A delta of 0 means that no delta was given, so the count is written, even a count of 0. Null
	// full and extended texts fall back to the text argument, "text".
	QTest::newRow ("count, null texts") << 0 << 0 << QString () << QString ()
			<< QVariantMap
			{
				{ PZ::EntityKeyCount, 0 },
				{ PZ::EntityKeyFullText, QString { "text" } },
				{ PZ::EntityKeyExtendedText, QString { "text" } }
			};
	// With a delta of -1 the count of 7 is dropped. Because the key lists are compared, this also
	// proves that no count key is written next to the delta.
	QTest::newRow ("delta ignores count") << -1 << 7 << QString { "full" } << QString { "ext" }
			<< QVariantMap
			{
				{ PZ::EntityKeyDeltaCount, -1 },
				{ PZ::EntityKeyFullText, QString { "full" } },
				{ PZ::EntityKeyExtendedText, QString { "ext" } }
			};
	// The fallback depends on null, not on empty: the full text "" is kept as it is, while the
	// null extended text becomes "text".
	QTest::newRow ("empty non-null full text") << 0 << 3 << QString { "" } << QString ()
			<< QVariantMap
			{
				{ PZ::EntityKeyCount, 3 },
				{ PZ::EntityKeyFullText, QString { "" } },
				{ PZ::EntityKeyExtendedText, QString { "text" } }
			};
}

void EntityBuildersTest::makePZ ()
{
	QFETCH (int, delta);
	QFETCH (int, count);
	QFETCH (QString, fullText);
	QFETCH (QString, extendedText);
	QFETCH (QVariantMap, varying);

	const QStringList path { "Account", "Contact" };
	const auto& e = Util::MakePZ ("header", "text", PriorityWarning,
			"org.Velnor.Sender", PZ::CategoryIM, PZ::TypeIMIncomingMessage, "event-1", path,
			delta, count, fullText, extendedText);

	QCOMPARE (e.Payload_.toString (), QString { "header" });
	QCOMPARE (e.Mime_, NotificationMime);
	QCOMPARE (static_cast<int> (e.Parameters_), 0xA00);

	// Holds the keys common to all rows. PriorityWarning appears as its number, 2, and the visual
	// path stays a string list.
	QVariantMap expected
	{
		{ "Text", QString { "text" } },
		{ "Priority", 2 },
		{ "org.VN.Pealstone.SenderID", QString { "org.Velnor.Sender" } },
		{ "org.VN.Pealstone.EventCategory", QString { "org.VN.Pealstone.IM" } },
		{ "org.VN.Pealstone.EventID", QString { "event-1" } },
		{ "org.VN.Pealstone.VisualPath", path },
		{ "org.VN.Pealstone.EventType", QString { "org.VN.Pealstone.IM.IncomingMessage" } }
	};
	for (auto i = varying.begin (); i != varying.end (); ++i)
		expected [i.key ()] = *i;
	CompareExtras (e.Additional_, expected);
}

void EntityBuildersTest::cancelFromEvent_data ()
{
	QTest::addColumn<QVariant> ("payload");
	QTest::addColumn<QVariantMap> ("eventExtras");
	QTest::addColumn<QString> ("header");
	QTest::addColumn<QVariant> ("sender");
	QTest::addColumn<QVariant> ("eventId");

	// The cancel takes its header from the event's payload and its two identifiers from the
	// event's additional fields.
	QTest::newRow ("full event") << QVariant { QString { "Title" } }
			<< QVariantMap { { PZ::EntityKeySenderID, QString { "s" } }, { PZ::EntityKeyEventID, QString { "e" } } }
			<< "Title" << QVariant { QString { "s" } } << QVariant { QString { "e" } };
	// A QUrl payload is turned into its string form for the header. The event has no identifiers,
	// so the cancel is expected to hold invalid QVariants for them.
	QTest::newRow ("no identifiers, url payload") << QVariant { QUrl { "http://example.org/a" } }
			<< QVariantMap {}
			<< "http://example.org/a" << QVariant {} << QVariant {};
}

void EntityBuildersTest::cancelFromEvent ()
{
	QFETCH (QVariant, payload);
	QFETCH (QVariantMap, eventExtras);
	QFETCH (QString, header);
	QFETCH (QVariant, sender);
	QFETCH (QVariant, eventId);

	// The text and the critical priority differ from what a cancel should have, so the checks
	// below would show them being copied over.
	auto event = Util::MakeNotification ({}, "text", PriorityCritical);
	// MakeNotification takes its header as a string, so the payload is replaced afterwards to let
	// a row use a QUrl.
	event.Payload_ = payload;
	for (auto i = eventExtras.begin (); i != eventExtras.end (); ++i)
		event.Additional_ [i.key ()] = *i;

	const auto& e = Util::MakePZCancel (event);
	QCOMPARE (e.Payload_.toString (), header);
	QVERIFY (e.Location_.isNull ());
	QCOMPARE (e.Mime_, NotificationMime);
	QCOMPARE (static_cast<int> (e.Parameters_), 0xA00);
	// Text, Priority, category, sender and event ID; nothing else of the event is carried over.
	QCOMPARE (e.Additional_.keys ().size (), 5);
	QVERIFY (e.Additional_.value ("Text").toString ().isNull ());
	QCOMPARE (e.Additional_.value ("Priority"), QVariant { 1 });
	QCOMPARE (e.Additional_.value (PZ::EntityKeyEventCategory), QVariant { QString { "org.VN.Pealstone.Cancel" } });
	// For a missing key, value also returns an invalid QVariant, so only contains shows that the
	// key exists without a usable value.
	QVERIFY (e.Additional_.contains (PZ::EntityKeySenderID));
	QVERIFY (e.Additional_.contains (PZ::EntityKeyEventID));
	QCOMPARE (e.Additional_.value (PZ::EntityKeySenderID).isValid (), sender.isValid ());
	QCOMPARE (e.Additional_.value (PZ::EntityKeySenderID), sender);
	QCOMPARE (e.Additional_.value (PZ::EntityKeyEventID), eventId);
}

void EntityBuildersTest::cancelFromIds ()
{
	const auto& e = Util::MakePZCancel ("sender", "event");
	// There is no event to take a header from, so the payload is empty.
	QVERIFY (e.Payload_.toString ().isEmpty ());
	QCOMPARE (static_cast<int> (e.Parameters_), 0xA00);
	CompareExtras (e.Additional_,
			{
				{ "Text", QString {} },
				{ "Priority", 1 },
				{ "org.VN.Pealstone.SenderID", QString { "sender" } },
				{ "org.VN.Pealstone.EventID", QString { "event" } },
				{ "org.VN.Pealstone.EventCategory", QString { "org.VN.Pealstone.Cancel" } }
			});
}

void EntityBuildersTest::rule_data ()
{
	QTest::addColumn<int> ("flags");
	QTest::addColumn<QStringList> ("flagKeys");

	// A flag that is not set leaves no key at all, rather than a key with false.
	QTest::newRow ("none") << 0 << QStringList {};
	QTest::newRow ("transient and audio") << static_cast<int> (PZ::NotifyTransient | PZ::NotifyAudio)
			<< QStringList { "org.VN.Pealstone.NotifyTransient", "org.VN.Pealstone.NotifyAudio" };
	// 0xF has all four flag bits set, so all four keys are expected.
	QTest::newRow ("all") << 0xF
			<< QStringList
			{
				"org.VN.Pealstone.SingleShot",
				"org.VN.Pealstone.NotifyTransient",
				"org.VN.Pealstone.NotifyPersistent",
				"org.VN.Pealstone.NotifyAudio"
			};
}

void EntityBuildersTest::rule ()
{
	QFETCH (int, flags);
	QFETCH (QStringList, flagKeys);

	const QStringList types { PZ::TypeIMIncomingMessage, PZ::TypeIMMUCMessage };
	const auto& e = Util::MakePZRule ("Rule", "org.Velnor.Sender", PZ::CategoryIM, types,
			PZ::NotifyFlags { flags }, true, {});

	QCOMPARE (e.Payload_.toString (), QString { "Rule" });
	QCOMPARE (e.Mime_, QString { "x-velnor/notification-rule-create" });
	// Code that matches the notification type by prefix must accept rules too.
	QVERIFY (e.Mime_.startsWith (NotificationMime));
	QCOMPARE (static_cast<int> (e.Parameters_), 0xA00);

	// The event ID is a fixed marker for rules. The event type holds the whole list of types,
	// where an event made by MakePZ stores a single string under the same key.
	QVariantMap expected
	{
		{ "Text", QString {} },
		{ "Priority", 0 },
		{ "org.VN.Pealstone.SenderID", QString { "org.Velnor.Sender" } },
		{ "org.VN.Pealstone.EventID", QString { "org.VN.Pealstone.RuleRegister" } },
		{ "org.VN.Pealstone.EventCategory", QString { "org.VN.Pealstone.IM" } },
		{ "org.VN.Pealstone.EventType", types },
		{ "org.VN.Pealstone.OpenConfiguration", true }
	};
	for (const auto& key : flagKeys)
		expected [key] = true;
	CompareExtras (e.Additional_, expected);
}

void EntityBuildersTest::ruleFields ()
{
	PZStringFieldValue rx;
	rx.Rx_ = QRegExp { "^a.*" };
	rx.Flag_ = true;

	// This is a list of pairs, not a map, so a key can occur twice and order matters.
	// FieldIMMoodGeneral comes first as a bool and then as an int.
	const QList<QPair<QString, PZFieldValue>> fields
	{
		{ PZ::FieldIMMoodGeneral, PZBoolFieldValue { true } },
		{ PZ::FieldIMMoodText, rx },
		{ PZ::FieldIMMoodGeneral, PZIntFieldValue {} },
		{ PZ::EntityKeyOpenConfiguration, PZBoolFieldValue { true } },
		{ PZ::EntityKeyNotifyAudio, PZBoolFieldValue { false } }
	};
	const auto& e = Util::MakePZRule ("Rule", "s", PZ::CategoryIM, {}, PZ::NotifyAudio, false, fields);

	const auto& general = e.Additional_.value (PZ::FieldIMMoodGeneral);
	// The QVariant holds the PZFieldValue itself and not the bool, int or string inside it, so
	// readers have to unpack it in two steps.
	QCOMPARE (QMetaType::typeName (general.userType ()), "Velnor::PZFieldValue");
	// which counts the alternatives from 0: bool is 0, int is 1, string is 2. Getting 1 shows that
	// the later int replaced the earlier bool.
	QCOMPARE (general.value<PZFieldValue> ().which (), 1);

	const auto& text = e.Additional_.value (PZ::FieldIMMoodText).value<PZFieldValue> ();
	// Checked before boost::get, which throws if another alternative is held.
	QCOMPARE (text.which (), 2);
	QCOMPARE (boost::get<PZStringFieldValue> (text).Rx_.pattern (), QString { "^a.*" });
	QVERIFY (boost::get<PZStringFieldValue> (text).Flag_);

	// A field replaces a fixed key of the same name.
	const auto& open = e.Additional_.value (PZ::EntityKeyOpenConfiguration);
	QCOMPARE (open.userType (), general.userType ());
	QVERIFY (boost::get<PZBoolFieldValue> (open.value<PZFieldValue> ()).Value_);

	// The flag is set after the fields and replaces a field of the same key.
	QCOMPARE (e.Additional_.value (PZ::EntityKeyNotifyAudio), QVariant { true });

	// A default-constructed variant holds its first alternative, here a bool field with false.
	QCOMPARE (PZFieldValue {}.which (), 0);
	QVERIFY (!boost::get<PZBoolFieldValue> (PZFieldValue {}).Value_);
}

QTEST_GUILESS_MAIN (EntityBuildersTest)

#include "entitybuilderstest.moc"
