#pragma once

#include <QHash>
#include <QIcon>
#include <QObject>

namespace Velnor::Tolvek::Vireon
{
	class EntryEventsManager;
	class EventsSettingsManager;
	class XmlSettingsManager;

	/** Draws and caches the activity icons of each entry: one filled circle per
	 * switched-on event kind, in the kind's colour, as opaque as the kind's rate.
	 */
	class IconsManager : public QObject
	{
		Q_OBJECT

		EntryEventsManager * const EventsManager_;
		EventsSettingsManager * const EventsSettings_;
		XmlSettingsManager& Settings_;

		QHash<QByteArray, QHash<QString, QIcon>> IconsCache_;
	public:
		/** The size of every icon. */
		static constexpr int IconSize = 22;
		/** Rates below this give no icon. */
		static constexpr double MinRate = 2.220446049250313e-15;

		IconsManager (EntryEventsManager *events, EventsSettingsManager *eventsSettings,
				XmlSettingsManager& settings, QObject *parent = nullptr);

		/** The entry's cached icons, drawn first for an entry not yet cached. */
		QList<QIcon> GetEntryIcons (const QByteArray& entryId);

		void RebuildEntryIcons (const QByteArray& entryId);

		/** The icon of one kind: a circle of the colour in the middle of a
		 * transparent square.
		 */
		static QIcon DrawIcon (const QColor& colour);
	private slots:
		void handleEntryEventRateChanged (const QByteArray& entryId);
		void updateCaches ();
	signals:
		void iconUpdated (const QByteArray& entryId);
	};
}
