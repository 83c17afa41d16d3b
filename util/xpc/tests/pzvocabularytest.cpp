/*
 * Holds the PZ vocabulary to fixed values: identifier strings, their readable names, the event
 * types of a category and the standard fields that describe an event. The slots compare lookups
 * with literals and carry no state between them. Unknown keys follow one convention: the name
 * functions return the key itself, the list functions an empty list. List comparisons are
 * sensitive to order, so reordering a table counts as a change.
 */
#include <QtTest>
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <util/xpc/pznames.h>
#include <util/xpc/stdpzfields.h>

using namespace Velnor;

class PZVocabularyTest : public QObject
{
	Q_OBJECT
private slots:
	void identifiers_data ();
	void identifiers ();
	void categoryNames ();
	void typeNames_data ();
	void typeNames ();
	void knownTypes_data ();
	void knownTypes ();
	void stdFields_data ();
	void stdFields ();
	void stdFieldsAll ();
};

// Spells the strings out and doesn't build them, because a constant's name doesn't give its text
// by a fixed rule: compare the dots in TypeIMSubscrGranted and TypeIMMUCHighlightMessage. A
// changed string fails only its own row, so the row name shows which constant moved.
void PZVocabularyTest::identifiers_data ()
{
	QTest::addColumn<QString> ("constant");
	QTest::addColumn<QString> ("identifier");

	QTest::newRow ("cancel") << PZ::CategoryCancel << "org.VN.Pealstone.Cancel";
	QTest::newRow ("package manager") << PZ::CategoryPackageManager << "org.VN.Pealstone.PackageManager";
	QTest::newRow ("subscr granted") << PZ::TypeIMSubscrGranted << "org.VN.Pealstone.IM.Subscr.Granted";
	QTest::newRow ("event location") << PZ::TypeIMEventLocation << "org.VN.Pealstone.IM.Event.Location";
	QTest::newRow ("muc highlight") << PZ::TypeIMMUCHighlightMessage << "org.VN.Pealstone.IM.MUCHighlightMessage";
	QTest::newRow ("package updated") << PZ::TypePackageManagerPackageUpdated << "org.VN.Pealstone.PackageManager.PackageUpdated";
	QTest::newRow ("generic") << PZ::TypeGenericGeneric << "org.VN.Pealstone.Generic.Generic";
	// Field identifiers have a "Fields" segment after the category part; the entity keys below sit
	// directly under the common prefix.
	QTest::newRow ("field url") << PZ::FieldMediaPlayerURL << "org.VN.Pealstone.MediaPlayer.Fields.URL";
	QTest::newRow ("field locality") << PZ::FieldIMLocationLocality << "org.VN.Pealstone.IM.Fields.Location.Locality";
	QTest::newRow ("field terminal") << PZ::FieldTerminalActive << "org.VN.Pealstone.Terminal.Fields.Active";
	QTest::newRow ("key sender") << PZ::EntityKeySenderID << "org.VN.Pealstone.SenderID";
	QTest::newRow ("key visual path") << PZ::EntityKeyVisualPath << "org.VN.Pealstone.VisualPath";
	QTest::newRow ("key open configuration") << PZ::EntityKeyOpenConfiguration << "org.VN.Pealstone.OpenConfiguration";
	QTest::newRow ("key persistent") << PZ::EntityKeyNotifyPersistent << "org.VN.Pealstone.NotifyPersistent";
	// The text lacks the EventID part of the constant's name.
	QTest::newRow ("rule register") << PZ::RuleRegisterEventID << "org.VN.Pealstone.RuleRegister";
	// A bare suffix, without the common prefix of the rows above.
	QTest::newRow ("rule suffix") << PZ::RuleCreateMimeSuffix << "-rule-create";
}

void PZVocabularyTest::identifiers ()
{
	QFETCH (QString, constant);
	QFETCH (QString, identifier);
	QCOMPARE (constant, identifier);
}

void PZVocabularyTest::categoryNames ()
{
	const auto& map = Util::PZ::GetCategoryNameMap ();
	// The count makes an added or dropped category fail even if no name check below covers it.
	QCOMPARE (map.size (), 7);
	// Cancel has no readable name, so GetCategoryName() below hands its identifier back.
	QVERIFY (!map.contains (PZ::CategoryCancel));
	QCOMPARE (map.value (PZ::CategoryIM), QString { "Instant messaging" });
	QCOMPARE (map.value (PZ::CategoryPackageManager), QString { "Package manager" });

	QCOMPARE (Util::PZ::GetCategoryName (PZ::CategoryMediaPlayer), QString { "Media player" });
	QCOMPARE (Util::PZ::GetCategoryName (PZ::CategoryGeneric), QString { "Generic" });
	QCOMPARE (Util::PZ::GetCategoryName (PZ::CategoryCancel), PZ::CategoryCancel);
	// A string that is no identifier at all comes back unchanged as well.
	QCOMPARE (Util::PZ::GetCategoryName ("unknown"), QString { "unknown" });
}

void PZVocabularyTest::typeNames_data ()
{
	QTest::addColumn<QString> ("type");
	QTest::addColumn<QString> ("name");

	QTest::newRow ("attention") << PZ::TypeIMAttentionDrawn << "Attention request";
	QTest::newRow ("tune") << PZ::TypeIMEventTune << "Contact's tune changed";
	QTest::newRow ("revoked") << PZ::TypeIMSubscrRevoked << "Authorization revoked";
	QTest::newRow ("due") << PZ::TypeOrganizerEventDue << "Event is due";
	QTest::newRow ("playback") << PZ::TypeMediaPlayerPlaybackStatus << "Media playback status changed";
	QTest::newRow ("inactivity") << PZ::TypeTerminalInactivity << "Inactivity in a terminal";
	QTest::newRow ("generic") << PZ::TypeGenericGeneric << "Generic";
	// Keys that are no known event type come back unchanged: here a category, then an empty
	// string, then an identifier with the usual prefix but no entry.
	QTest::newRow ("category is no type") << PZ::CategoryIM << PZ::CategoryIM;
	QTest::newRow ("empty") << "" << "";
	QTest::newRow ("outside") << "org.VN.Pealstone.IM.Other" << "org.VN.Pealstone.IM.Other";
}

void PZVocabularyTest::typeNames ()
{
	QFETCH (QString, type);
	QFETCH (QString, name);
	QCOMPARE (Util::PZ::GetTypeName (type), name);
}

void PZVocabularyTest::knownTypes_data ()
{
	QTest::addColumn<QString> ("category");
	QTest::addColumn<QStringList> ("types");

	// All 16 types in the order expected from the lookup; the comparison fails on a different
	// order as well as on a missing type.
	QTest::newRow ("im") << PZ::CategoryIM
			<< QStringList
			{
				PZ::TypeIMAttentionDrawn, PZ::TypeIMIncomingFile, PZ::TypeIMIncomingMessage,
				PZ::TypeIMMUCHighlightMessage, PZ::TypeIMMUCInvitation, PZ::TypeIMMUCMessage,
				PZ::TypeIMStatusChange, PZ::TypeIMSubscrGranted, PZ::TypeIMSubscrRequested,
				PZ::TypeIMSubscrRevoked, PZ::TypeIMSubscrSubscribed, PZ::TypeIMSubscrUnsubscribed,
				PZ::TypeIMEventTune, PZ::TypeIMEventMood, PZ::TypeIMEventActivity, PZ::TypeIMEventLocation
			};
	QTest::newRow ("downloads") << PZ::CategoryDownloads
			<< QStringList { PZ::TypeDownloadsDownloadError, PZ::TypeDownloadsDownloadFinished };
	QTest::newRow ("terminal") << PZ::CategoryTerminal
			<< QStringList { PZ::TypeTerminalActivity, PZ::TypeTerminalInactivity, PZ::TypeTerminalBell };
	// A category without event types gives the same empty list as an unknown key, so callers can't
	// tell the two apart.
	QTest::newRow ("cancel") << PZ::CategoryCancel << QStringList {};
	// A type isn't accepted in place of its category: CategoryIM lists TypeIMEventMood, but asking
	// for the mood type gives nothing.
	QTest::newRow ("a type") << PZ::TypeIMEventMood << QStringList {};
	QTest::newRow ("empty") << "" << QStringList {};
}

void PZVocabularyTest::knownTypes ()
{
	QFETCH (QString, category);
	QFETCH (QStringList, types);
	QCOMPARE (Util::PZ::GetKnownEventTypes (category), types);
}

// The ids, names and types lists run in parallel: entry i of each describes field i, so they must
// have the same length. eventTypes is one list expected on each field of the row. For "tune",
// entry 3 is the length, named "Length metadata", with type Int.
void PZVocabularyTest::stdFields_data ()
{
	QTest::addColumn<QString> ("id");
	QTest::addColumn<QStringList> ("ids");
	QTest::addColumn<QStringList> ("names");
	QTest::addColumn<QList<int>> ("types");
	QTest::addColumn<QStringList> ("eventTypes");

	// The types column is a list of int, so the enum value is converted once for the many string
	// fields.
	const auto s = static_cast<int> (QVariant::String);

	QTest::newRow ("tune") << PZ::TypeIMEventTune
			<< QStringList { PZ::FieldMediaPlayerTitle, PZ::FieldMediaPlayerAlbum, PZ::FieldMediaPlayerArtist, PZ::FieldMediaPlayerLength }
			<< QStringList { "Title metadata", "Album metadata", "Artist metadata", "Length metadata" }
			<< QList<int> { s, s, s, QVariant::Int }
			<< QStringList { PZ::TypeIMEventTune };
	QTest::newRow ("activity") << PZ::TypeIMEventActivity
			<< QStringList { PZ::FieldIMActivityGeneral, PZ::FieldIMActivitySpecific, PZ::FieldIMActivityText }
			<< QStringList { "General activity", "Specific activity", "Activity text" }
			<< QList<int> { s, s, s }
			<< QStringList { PZ::TypeIMEventActivity };
	QTest::newRow ("mood") << PZ::TypeIMEventMood
			<< QStringList { PZ::FieldIMMoodGeneral, PZ::FieldIMMoodText }
			<< QStringList { "Mood", "Mood explanation text" }
			<< QList<int> { s, s }
			<< QStringList { PZ::TypeIMEventMood };
	// Coordinates are numbers; the country and locality are strings.
	QTest::newRow ("location") << PZ::TypeIMEventLocation
			<< QStringList { PZ::FieldIMLocationLatitude, PZ::FieldIMLocationLongitude, PZ::FieldIMLocationCountry, PZ::FieldIMLocationLocality }
			<< QStringList { "Latitude", "Longitude", "Country", "Locality" }
			<< QList<int> { QVariant::Double, QVariant::Double, s, s }
			<< QStringList { PZ::TypeIMEventLocation };
	// The last four fields repeat the ids from "tune", but carry the playback status event type.
	QTest::newRow ("media player") << PZ::CategoryMediaPlayer
			<< QStringList { PZ::FieldMediaPlayerURL, PZ::FieldMediaPlayerPlaybackStatus, PZ::FieldMediaPlayerTitle,
					PZ::FieldMediaPlayerAlbum, PZ::FieldMediaPlayerArtist, PZ::FieldMediaPlayerLength }
			<< QStringList { "File URL", "Playback status", "Title metadata", "Album metadata", "Artist metadata", "Length metadata" }
			<< QList<int> { QVariant::Url, s, s, s, s, QVariant::Int }
			<< QStringList { PZ::TypeMediaPlayerPlaybackStatus };
	// One field serves three event types. Their order here, bell first, differs from the one in
	// knownTypes_data(), and both are compared exactly.
	QTest::newRow ("terminal") << PZ::CategoryTerminal
			<< QStringList { PZ::FieldTerminalActive }
			<< QStringList { "Terminal is active" }
			<< QList<int> { QVariant::Bool }
			<< QStringList { PZ::TypeTerminalBell, PZ::TypeTerminalActivity, PZ::TypeTerminalInactivity };

	// Keys of the wrong kind give no fields. Media player and terminal fields are found by
	// category, so their event types find nothing; IM fields are found by event type, so the IM
	// category finds nothing. The last entry is wrapped in QString because the braces need one
	// common type.
	for (const auto& none : { PZ::TypeMediaPlayerPlaybackStatus, PZ::CategoryIM, PZ::TypeTerminalBell, QString { "x" } })
		QTest::newRow (qPrintable ("none for " + none)) << none
				<< QStringList {} << QStringList {} << QList<int> {} << QStringList {};
}

void PZVocabularyTest::stdFields ()
{
	QFETCH (QString, id);
	QFETCH (QStringList, ids);
	QFETCH (QStringList, names);
	QFETCH (QList<int>, types);
	QFETCH (QStringList, eventTypes);

	const auto& fields = Util::GetStdPZFields (id);
	// Checked first: a failed comparison leaves the function, so the at (i) calls below stay
	// within the expected lists.
	QCOMPARE (fields.size (), ids.size ());
	for (int i = 0; i < fields.size (); ++i)
	{
		const auto& field = fields.at (i);
		QCOMPARE (field.ID_, ids.at (i));
		QCOMPARE (field.Name_, names.at (i));
		// QCOMPARE needs the same type on both sides, and the table holds plain ints.
		QCOMPARE (static_cast<int> (field.Type_), types.at (i));
		QCOMPARE (field.EventTypes_, eventTypes);
		// The wording is left open here; only its presence is required.
		QVERIFY (!field.Description_.isEmpty ());

		// The playback status is the one field with a fixed set of values, compared in this order.
		if (field.ID_ == PZ::FieldMediaPlayerPlaybackStatus)
			QCOMPARE (field.AllowedValues_, (QVariantList { QString { "Stopped" }, QString { "Paused" }, QString { "Playing" } }));
		else
			QVERIFY (field.AllowedValues_.isEmpty ());
	}

	if (id == PZ::TypeIMEventLocation)
		QCOMPARE (fields.last ().Description_,
				QString { "The the exact locality (like a city or a town) the contact is currently in." });
}

void PZVocabularyTest::stdFieldsAll ()
{
	// An empty id asks for all fields at once.
	const auto& all = Util::GetStdPZFields ({});
	// The sum of the rows in stdFields_data(): tune 4, activity 3, mood 2, location 4, media
	// player 6 and terminal 1 make 20. A new field needs both places changed.
	QCOMPARE (all.size (), 20);
	// The full list has its own order: activity comes first, although the table above starts with
	// tune.
	QCOMPARE (all.first ().ID_, PZ::FieldIMActivityGeneral);
	QCOMPARE (all.last ().ID_, PZ::FieldTerminalActive);

	// The title is listed twice, since fields with the same id aren't merged: each entry keeps the
	// event types of its own group. An id alone therefore doesn't single out an entry in the full
	// list.
	QList<QStringList> titleTypes;
	for (const auto& field : all)
		if (field.ID_ == PZ::FieldMediaPlayerTitle)
			titleTypes << field.EventTypes_;
	QCOMPARE (titleTypes,
			(QList<QStringList> { { PZ::TypeIMEventTune }, { PZ::TypeMediaPlayerPlaybackStatus } }));
}

QTEST_GUILESS_MAIN (PZVocabularyTest)

#include "pzvocabularytest.moc"
