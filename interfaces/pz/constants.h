/*
 * Builds the dotted strings that name notification events, by joining each one from shorter
 * constants defined above it. One prefix feeds the categories, and each category in turn feeds its
 * event types and field names, so a type or field string begins with the full string of its
 * category. The constants are initialised in the order written, which is why a base must stand
 * before whatever is derived from it. The rule constants at the end belong to no category.
 */
#pragma once

#include <QString>

/* Identifiers of notification categories, event types and standard fields.
 * Each component that includes this header holds its own copies.
 */
namespace Velnor::PZ
{
	/* Ends with a dot, while the categories do not; hence categories append a bare word and types
	   and fields append text that starts with a dot. Changing this value changes every string here
	   except RuleCreateMimeSuffix, and a component picks the change up only when it is rebuilt. */
	const QString IdentifierPrefix = QStringLiteral ("org.VN.Pealstone.");

	/** Withdraws an event shown earlier; no category of events.
	 */
	const QString CategoryCancel = IdentifierPrefix + QStringLiteral ("Cancel");
	const QString CategoryIM = IdentifierPrefix + QStringLiteral ("IM");
	const QString CategoryOrganizer = IdentifierPrefix + QStringLiteral ("Organizer");
	const QString CategoryDownloads = IdentifierPrefix + QStringLiteral ("Downloads");
	const QString CategoryPackageManager = IdentifierPrefix + QStringLiteral ("PackageManager");
	const QString CategoryMediaPlayer = IdentifierPrefix + QStringLiteral ("MediaPlayer");
	const QString CategoryTerminal = IdentifierPrefix + QStringLiteral ("Terminal");
	const QString CategoryGeneric = IdentifierPrefix + QStringLiteral ("Generic");

	/* Three parts are joined here: "org.VN.Pealstone." plus "IM" plus ".AttentionDrawn" gives
	   "org.VN.Pealstone.IM.AttentionDrawn". */
	const QString TypeIMAttentionDrawn = CategoryIM + QStringLiteral (".AttentionDrawn");
	const QString TypeIMIncomingFile = CategoryIM + QStringLiteral (".IncomingFile");
	const QString TypeIMIncomingMessage = CategoryIM + QStringLiteral (".IncomingMessage");
	const QString TypeIMMUCHighlightMessage = CategoryIM + QStringLiteral (".MUCHighlightMessage");
	const QString TypeIMMUCInvitation = CategoryIM + QStringLiteral (".MUCInvitation");
	const QString TypeIMMUCMessage = CategoryIM + QStringLiteral (".MUCMessage");
	const QString TypeIMStatusChange = CategoryIM + QStringLiteral (".StatusChange");
	/* The subscription types have one more level, ".Subscr.", which the C++ names show without the
	   dot. */
	const QString TypeIMSubscrGranted = CategoryIM + QStringLiteral (".Subscr.Granted");
	const QString TypeIMSubscrRevoked = CategoryIM + QStringLiteral (".Subscr.Revoked");
	const QString TypeIMSubscrRequested = CategoryIM + QStringLiteral (".Subscr.Requested");
	const QString TypeIMSubscrSubscribed = CategoryIM + QStringLiteral (".Subscr.Subscribed");
	const QString TypeIMSubscrUnsubscribed = CategoryIM + QStringLiteral (".Subscr.Unsubscribed");
	/* These four share the level ".Event.", so the string is "org.VN.Pealstone.IM.Event.Tune" and
	   not "org.VN.Pealstone.IM.Tune". */
	const QString TypeIMEventTune = CategoryIM + QStringLiteral (".Event.Tune");
	const QString TypeIMEventMood = CategoryIM + QStringLiteral (".Event.Mood");
	const QString TypeIMEventActivity = CategoryIM + QStringLiteral (".Event.Activity");
	const QString TypeIMEventLocation = CategoryIM + QStringLiteral (".Event.Location");

	const QString TypeOrganizerEventDue = CategoryOrganizer + QStringLiteral (".EventDue");

	const QString TypeDownloadsDownloadFinished = CategoryDownloads + QStringLiteral (".DownloadFinished");
	const QString TypeDownloadsDownloadError = CategoryDownloads + QStringLiteral (".DownloadError");

	const QString TypePackageManagerPackageUpdated = CategoryPackageManager + QStringLiteral (".PackageUpdated");

	const QString TypeMediaPlayerPlaybackStatus = CategoryMediaPlayer + QStringLiteral (".PlaybackStatus");

	const QString TypeTerminalBell = CategoryTerminal + QStringLiteral (".Bell");
	const QString TypeTerminalActivity = CategoryTerminal + QStringLiteral (".Activity");
	const QString TypeTerminalInactivity = CategoryTerminal + QStringLiteral (".Inactivity");

	/* Category and type use the same word, so the value is "org.VN.Pealstone.Generic.Generic"; the
	   category alone is a different string. */
	const QString TypeGenericGeneric = CategoryGeneric + QStringLiteral (".Generic");

	/* Field names carry the level ".Fields." after the category, which keeps them apart from event
	   types of the same category. */
	const QString FieldMediaPlayerURL = CategoryMediaPlayer + QStringLiteral (".Fields.URL");
	/* Without ".Fields" this would equal TypeMediaPlayerPlaybackStatus:
	   "org.VN.Pealstone.MediaPlayer.Fields.PlaybackStatus" against
	   "org.VN.Pealstone.MediaPlayer.PlaybackStatus". */
	const QString FieldMediaPlayerPlaybackStatus = CategoryMediaPlayer + QStringLiteral (".Fields.PlaybackStatus");
	const QString FieldMediaPlayerTitle = CategoryMediaPlayer + QStringLiteral (".Fields.Title");
	const QString FieldMediaPlayerArtist = CategoryMediaPlayer + QStringLiteral (".Fields.Artist");
	const QString FieldMediaPlayerAlbum = CategoryMediaPlayer + QStringLiteral (".Fields.Album");
	const QString FieldMediaPlayerLength = CategoryMediaPlayer + QStringLiteral (".Fields.Length");
	const QString FieldTerminalActive = CategoryTerminal + QStringLiteral (".Fields.Active");
	/* Activity, mood and location values are split over several fields, grouped by a further level
	   such as ".Activity." below ".Fields.". */
	const QString FieldIMActivityGeneral = CategoryIM + QStringLiteral (".Fields.Activity.General");
	const QString FieldIMActivitySpecific = CategoryIM + QStringLiteral (".Fields.Activity.Specific");
	const QString FieldIMActivityText = CategoryIM + QStringLiteral (".Fields.Activity.Text");
	const QString FieldIMMoodGeneral = CategoryIM + QStringLiteral (".Fields.Mood.General");
	const QString FieldIMMoodText = CategoryIM + QStringLiteral (".Fields.Mood.Text");
	const QString FieldIMLocationLongitude = CategoryIM + QStringLiteral (".Fields.Location.Longitude");
	const QString FieldIMLocationLatitude = CategoryIM + QStringLiteral (".Fields.Location.Latitude");
	const QString FieldIMLocationCountry = CategoryIM + QStringLiteral (".Fields.Location.Country");
	const QString FieldIMLocationLocality = CategoryIM + QStringLiteral (".Fields.Location.Locality");

	/** The event identifier of every rule entity.
	 */
	const QString RuleRegisterEventID = IdentifierPrefix + QStringLiteral ("RuleRegister");

	/** Appended to the notification kind to form the kind of rule entities.
	 */
	const QString RuleCreateMimeSuffix = QStringLiteral ("-rule-create");
}
