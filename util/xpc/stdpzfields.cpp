/*
 * Holds the descriptions of the standard notification fields and looks them up by identifier. Rows
 * are written as FieldText, and MakeEntry adds the event types to turn them into PZFieldData.
 * BuildTable gathers the entries once, at the first GetStdPZFields call, which also fixes the
 * language of the texts. The keys are of two kinds: the IM entries are stored under an event type,
 * the media player and terminal entries under a category.
 */
#include "stdpzfields.h"
#include <QMap>
#include <QObject>
#include <interfaces/pz/constants.h>

namespace Velnor::Util
{
	namespace
	{
		/* One field of a table entry, without the entry's event types. */
		struct FieldText
		{
			QString ID_;
			QString Name_;
			QString Description_;
			QVariant::Type Type_;
			// The default lets a row stop after the type, as every row but the playback status
			// does.
			QVariantList AllowedValues_ {};
		};

		// Each field gets the whole list of event types, so the terminal field names all three
		// terminal events.
		QList<PZFieldData> MakeEntry (const QList<FieldText>& fields, const QStringList& eventTypes)
		{
			QList<PZFieldData> result;
			for (const auto& field : fields)
				result.append ({ field.ID_, field.Name_, field.Description_, field.Type_, eventTypes, field.AllowedValues_ });
			return result;
		}

		// Used for both the IM tune event and the media player, so these four fields occur twice
		// in the list of all fields, each time with other event types.
		QList<FieldText> GetTrackFields ()
		{
			return
			{
				{ PZ::FieldMediaPlayerTitle, QObject::tr ("Title metadata"), QObject::tr ("Title of the track being played."), QVariant::String },
				{ PZ::FieldMediaPlayerAlbum, QObject::tr ("Album metadata"), QObject::tr ("Album of the track being played."), QVariant::String },
				{ PZ::FieldMediaPlayerArtist, QObject::tr ("Artist metadata"), QObject::tr ("Artist of the track being played."), QVariant::String },
				{ PZ::FieldMediaPlayerLength, QObject::tr ("Length metadata"), QObject::tr ("Length of the track being played."), QVariant::Int }
			};
		}

		QMap<QString, QList<PZFieldData>> BuildTable ()
		{
			QMap<QString, QList<PZFieldData>> table;

			// The IM entries have one key per event type; nothing is stored under the IM category
			// itself.
			table [PZ::TypeIMEventTune] = MakeEntry (GetTrackFields (), { PZ::TypeIMEventTune });

			table [PZ::TypeIMEventActivity] = MakeEntry (
				{
					{ PZ::FieldIMActivityGeneral, QObject::tr ("General activity"), QObject::tr ("General activity of the contact."), QVariant::String },
					{ PZ::FieldIMActivitySpecific, QObject::tr ("Specific activity"), QObject::tr ("Specific activity of the contact within the given general activity."), QVariant::String },
					{ PZ::FieldIMActivityText, QObject::tr ("Activity text"), QObject::tr ("The comment set by the contact."), QVariant::String }
				},
				{ PZ::TypeIMEventActivity });

			table [PZ::TypeIMEventMood] = MakeEntry (
				{
					{ PZ::FieldIMMoodGeneral, QObject::tr ("Mood"), QObject::tr ("The mood of the contact."), QVariant::String },
					{ PZ::FieldIMMoodText, QObject::tr ("Mood explanation text"), QObject::tr ("The text accompanying the mood set by the contact."), QVariant::String }
				},
				{ PZ::TypeIMEventMood });

			table [PZ::TypeIMEventLocation] = MakeEntry (
				{
					{ PZ::FieldIMLocationLatitude, QObject::tr ("Latitude"), QObject::tr ("The latitude of the contact's current position."), QVariant::Double },
					{ PZ::FieldIMLocationLongitude, QObject::tr ("Longitude"), QObject::tr ("The longitude of the contact's current position."), QVariant::Double },
					{ PZ::FieldIMLocationCountry, QObject::tr ("Country"), QObject::tr ("The country the contact is currently in."), QVariant::String },
					{ PZ::FieldIMLocationLocality, QObject::tr ("Locality"), QObject::tr ("The the exact locality (like a city or a town) the contact is currently in."), QVariant::String }
				},
				{ PZ::TypeIMEventLocation });

			QList<FieldText> media
			{
				{ PZ::FieldMediaPlayerURL, QObject::tr ("File URL"), QObject::tr ("URL to the file being played."), QVariant::Url },
				{
					PZ::FieldMediaPlayerPlaybackStatus,
					QObject::tr ("Playback status"),
					QObject::tr ("The status of the currently playing media file."),
					QVariant::String,
					{ QStringLiteral ("Stopped"), QStringLiteral ("Paused"), QStringLiteral ("Playing") }
				}
			};
			// The entry then has six fields: URL and playback status first, then the four of the
			// track.
			media += GetTrackFields ();
			table [PZ::CategoryMediaPlayer] = MakeEntry (media, { PZ::TypeMediaPlayerPlaybackStatus });

			// The key is the category, while the event types appear only inside the records, so a
			// lookup by one of these types does not lead here.
			table [PZ::CategoryTerminal] = MakeEntry (
				{
					{ PZ::FieldTerminalActive, QObject::tr ("Terminal is active"), QObject::tr ("The terminal tab that caused the notification is active."), QVariant::Bool }
				},
				{ PZ::TypeTerminalBell, PZ::TypeTerminalActivity, PZ::TypeTerminalInactivity });

			return table;
		}
	}

	QList<PZFieldData> GetStdPZFields (const QString& id)
	{
		static const auto table = BuildTable ();

		if (id.isEmpty ())
		{
			QList<PZFieldData> all;
			// Iterating a QMap gives its values in key order, not in the order BuildTable adds
			// them. The six entries hold 4, 3, 2, 4, 6 and 1 fields, 20 in all.
			for (const auto& list : table)
				all += list;
			return all;
		}

		// An identifier without an entry gives an empty list.
		return table.value (id);
	}
}
