/*
 * Translates event category and type identifiers into readable names and lists which types belong
 * to a category. Each of the three tables is a static built on the first call of its function and
 * only read afterwards. The tables are not linked by code: a new event type needs an entry in
 * GetTypeName and another under its category in GetKnownEventTypes, and a new category needs one
 * in GetCategoryNameMap too.
 */
#include "pznames.h"
#include <QObject>
#include <interfaces/pz/constants.h>

namespace Velnor::Util::PZ
{
	namespace VPZ = Velnor::PZ;

	QMap<QString, QString> GetCategoryNameMap ()
	{
		// The tr () calls run once, when the table is built, so a translator has to be installed
		// before the first call; one installed later does not change these names.
		static const QMap<QString, QString> names
		{
			{ VPZ::CategoryIM, QObject::tr ("Instant messaging") },
			{ VPZ::CategoryOrganizer, QObject::tr ("Organizer") },
			{ VPZ::CategoryDownloads, QObject::tr ("Downloads") },
			{ VPZ::CategoryPackageManager, QObject::tr ("Package manager") },
			{ VPZ::CategoryMediaPlayer, QObject::tr ("Media player") },
			{ VPZ::CategoryTerminal, QObject::tr ("Terminal") },
			{ VPZ::CategoryGeneric, QObject::tr ("Generic") }
		};
		// QMap is implicitly shared, so this copy is cheap, and a caller that modifies its map
		// leaves the static one as it was.
		return names;
	}

	QString GetCategoryName (const QString& category)
	{
		// The second argument is the fallback: a category "foo" without an entry comes back as
		// "foo".
		return GetCategoryNameMap ().value (category, category);
	}

	QString GetTypeName (const QString& type)
	{
		// As with the category names, the language is fixed by the first call. A type left out
		// here raises no error; its raw identifier is what the user gets to see.
		static const QMap<QString, QString> names
		{
			{ VPZ::TypeIMAttentionDrawn, QObject::tr ("Attention request") },
			{ VPZ::TypeIMIncomingFile, QObject::tr ("Incoming file transfer request") },
			{ VPZ::TypeIMIncomingMessage, QObject::tr ("Incoming chat message") },
			{ VPZ::TypeIMMUCHighlightMessage, QObject::tr ("MUC highlight") },
			{ VPZ::TypeIMMUCInvitation, QObject::tr ("MUC invitation") },
			{ VPZ::TypeIMMUCMessage, QObject::tr ("General MUC message") },
			{ VPZ::TypeIMStatusChange, QObject::tr ("Contact status change") },
			{ VPZ::TypeIMSubscrGranted, QObject::tr ("Authorization granted") },
			{ VPZ::TypeIMSubscrRevoked, QObject::tr ("Authorization revoked") },
			{ VPZ::TypeIMSubscrRequested, QObject::tr ("Authorization requested") },
			{ VPZ::TypeIMSubscrSubscribed, QObject::tr ("Contact subscribed") },
			{ VPZ::TypeIMSubscrUnsubscribed, QObject::tr ("Contact unsubscribed") },
			{ VPZ::TypeIMEventTune, QObject::tr ("Contact's tune changed") },
			{ VPZ::TypeIMEventMood, QObject::tr ("Contact's mood changed") },
			{ VPZ::TypeIMEventActivity, QObject::tr ("Contact's activity changed") },
			{ VPZ::TypeIMEventLocation, QObject::tr ("Contact's location changed") },
			{ VPZ::TypeOrganizerEventDue, QObject::tr ("Event is due") },
			{ VPZ::TypeDownloadsDownloadFinished, QObject::tr ("Download finished") },
			{ VPZ::TypeDownloadsDownloadError, QObject::tr ("Download error") },
			{ VPZ::TypePackageManagerPackageUpdated, QObject::tr ("Package updated") },
			{ VPZ::TypeMediaPlayerPlaybackStatus, QObject::tr ("Media playback status changed") },
			{ VPZ::TypeTerminalBell, QObject::tr ("Bell in a terminal") },
			{ VPZ::TypeTerminalActivity, QObject::tr ("Activity in a terminal") },
			{ VPZ::TypeTerminalInactivity, QObject::tr ("Inactivity in a terminal") },
			{ VPZ::TypeGenericGeneric, QObject::tr ("Generic") }
		};
		return names.value (type, type);
	}

	QStringList GetKnownEventTypes (const QString& category)
	{
		// The keys are the same seven categories as in GetCategoryNameMap. The order inside a list
		// is the order callers receive, so for the downloads category the error type comes before
		// the finished type.
		static const QMap<QString, QStringList> types
		{
			{
				VPZ::CategoryIM,
				{
					VPZ::TypeIMAttentionDrawn,
					VPZ::TypeIMIncomingFile,
					VPZ::TypeIMIncomingMessage,
					VPZ::TypeIMMUCHighlightMessage,
					VPZ::TypeIMMUCInvitation,
					VPZ::TypeIMMUCMessage,
					VPZ::TypeIMStatusChange,
					VPZ::TypeIMSubscrGranted,
					VPZ::TypeIMSubscrRequested,
					VPZ::TypeIMSubscrRevoked,
					VPZ::TypeIMSubscrSubscribed,
					VPZ::TypeIMSubscrUnsubscribed,
					VPZ::TypeIMEventTune,
					VPZ::TypeIMEventMood,
					VPZ::TypeIMEventActivity,
					VPZ::TypeIMEventLocation
				}
			},
			{ VPZ::CategoryOrganizer, { VPZ::TypeOrganizerEventDue } },
			{
				VPZ::CategoryDownloads,
				{
					VPZ::TypeDownloadsDownloadError,
					VPZ::TypeDownloadsDownloadFinished
				}
			},
			{ VPZ::CategoryPackageManager, { VPZ::TypePackageManagerPackageUpdated } },
			{ VPZ::CategoryMediaPlayer, { VPZ::TypeMediaPlayerPlaybackStatus } },
			{
				VPZ::CategoryTerminal,
				{
					VPZ::TypeTerminalActivity,
					VPZ::TypeTerminalInactivity,
					VPZ::TypeTerminalBell
				}
			},
			{ VPZ::CategoryGeneric, { VPZ::TypeGenericGeneric } }
		};
		return types.value (category);
	}
}
