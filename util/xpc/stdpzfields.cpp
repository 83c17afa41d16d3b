#include "stdpzfields.h"
#include <QMap>
#include <QObject>
#include <interfaces/pz/constants.h>

namespace Velnor::Util
{
	namespace
	{
		QList<PZFieldData> MakeTrackFields (const QStringList& types)
		{
			return
			{
				{
					PZ::FieldMediaPlayerTitle,
					QObject::tr ("Title metadata"),
					QObject::tr ("Title of the track being played."),
					QVariant::String,
					types,
					QVariantList ()
				},
				{
					PZ::FieldMediaPlayerAlbum,
					QObject::tr ("Album metadata"),
					QObject::tr ("Album of the track being played."),
					QVariant::String,
					types,
					QVariantList ()
				},
				{
					PZ::FieldMediaPlayerArtist,
					QObject::tr ("Artist metadata"),
					QObject::tr ("Artist of the track being played."),
					QVariant::String,
					types,
					QVariantList ()
				},
				{
					PZ::FieldMediaPlayerLength,
					QObject::tr ("Length metadata"),
					QObject::tr ("Length of the track being played."),
					QVariant::Int,
					types,
					QVariantList ()
				}
			};
		}

		QMap<QString, QList<PZFieldData>> BuildTable ()
		{
			QMap<QString, QList<PZFieldData>> table;

			table [PZ::TypeIMEventTune] = MakeTrackFields ({ PZ::TypeIMEventTune });

			const QStringList activity { PZ::TypeIMEventActivity };
			table [PZ::TypeIMEventActivity] = QList<PZFieldData>
			{
				{
					PZ::FieldIMActivityGeneral,
					QObject::tr ("General activity"),
					QObject::tr ("General activity of the contact."),
					QVariant::String,
					activity,
					QVariantList ()
				},
				{
					PZ::FieldIMActivitySpecific,
					QObject::tr ("Specific activity"),
					QObject::tr ("Specific activity of the contact within the given general activity."),
					QVariant::String,
					activity,
					QVariantList ()
				},
				{
					PZ::FieldIMActivityText,
					QObject::tr ("Activity text"),
					QObject::tr ("The comment set by the contact."),
					QVariant::String,
					activity,
					QVariantList ()
				}
			};

			const QStringList mood { PZ::TypeIMEventMood };
			table [PZ::TypeIMEventMood] = QList<PZFieldData>
			{
				{
					PZ::FieldIMMoodGeneral,
					QObject::tr ("Mood"),
					QObject::tr ("The mood of the contact."),
					QVariant::String,
					mood,
					QVariantList ()
				},
				{
					PZ::FieldIMMoodText,
					QObject::tr ("Mood explanation text"),
					QObject::tr ("The text accompanying the mood set by the contact."),
					QVariant::String,
					mood,
					QVariantList ()
				}
			};

			const QStringList location { PZ::TypeIMEventLocation };
			table [PZ::TypeIMEventLocation] = QList<PZFieldData>
			{
				{
					PZ::FieldIMLocationLatitude,
					QObject::tr ("Latitude"),
					QObject::tr ("The latitude of the contact's current position."),
					QVariant::Double,
					location,
					QVariantList ()
				},
				{
					PZ::FieldIMLocationLongitude,
					QObject::tr ("Longitude"),
					QObject::tr ("The longitude of the contact's current position."),
					QVariant::Double,
					location,
					QVariantList ()
				},
				{
					PZ::FieldIMLocationCountry,
					QObject::tr ("Country"),
					QObject::tr ("The country the contact is currently in."),
					QVariant::String,
					location,
					QVariantList ()
				},
				{
					PZ::FieldIMLocationLocality,
					QObject::tr ("Locality"),
					QObject::tr ("The the exact locality (like a city or a town) the contact is currently in."),
					QVariant::String,
					location,
					QVariantList ()
				}
			};

			const QStringList playback { PZ::TypeMediaPlayerPlaybackStatus };
			auto& media = table [PZ::CategoryMediaPlayer];
			media << PZFieldData
				{
					PZ::FieldMediaPlayerURL,
					QObject::tr ("File URL"),
					QObject::tr ("URL to the file being played."),
					QVariant::Url,
					playback,
					QVariantList ()
				};
			media << PZFieldData
				{
					PZ::FieldMediaPlayerPlaybackStatus,
					QObject::tr ("Playback status"),
					QObject::tr ("The status of the currently playing media file."),
					QVariant::String,
					playback,
					{ QStringLiteral ("Stopped"), QStringLiteral ("Paused"), QStringLiteral ("Playing") }
				};
			media += MakeTrackFields (playback);

			table [PZ::CategoryTerminal] = QList<PZFieldData>
			{
				{
					PZ::FieldTerminalActive,
					QObject::tr ("Terminal is active"),
					QObject::tr ("The terminal tab that caused the notification is active."),
					QVariant::Bool,
					{ PZ::TypeTerminalBell, PZ::TypeTerminalActivity, PZ::TypeTerminalInactivity },
					QVariantList ()
				}
			};

			return table;
		}
	}

	QList<PZFieldData> GetStdPZFields (const QString& id)
	{
		static const auto table = BuildTable ();

		if (id.isEmpty ())
		{
			QList<PZFieldData> all;
			for (const auto& list : table)
				all += list;
			return all;
		}

		return table.value (id);
	}
}
