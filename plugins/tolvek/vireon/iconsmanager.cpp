/*
 * Turns rates into icons and keeps them per entry. A changed rate redraws that entry and passes
 * the news on through iconUpdated, while a change to the event table or the hiding threshold
 * redraws the entries already cached.
 */
#include "iconsmanager.h"
#include <algorithm>
#include <QPainter>
#include <QPixmap>
#include "entryeventsmanager.h"
#include "eventssettingsmanager.h"
#include "xmlsettingsmanager.h"

namespace Velnor::Tolvek::Vireon
{
	IconsManager::IconsManager (EntryEventsManager *events, EventsSettingsManager *eventsSettings,
			XmlSettingsManager& settings, QObject *parent)
	: QObject { parent }
	, EventsManager_ { events }
	, EventsSettings_ { eventsSettings }
	, Settings_ { settings }
	{
		connect (EventsManager_,
				&EntryEventsManager::entryEventRateChanged,
				this,
				&IconsManager::handleEntryEventRateChanged);
		connect (EventsSettings_,
				&EventsSettingsManager::eventsSettingsChanged,
				this,
				&IconsManager::updateCaches);
		Settings_.RegisterObject ("HidingThreshold", this, "updateCaches");
	}

	QList<QIcon> IconsManager::GetEntryIcons (const QByteArray& entryId)
	{
		if (!IconsCache_.contains (entryId))
			RebuildEntryIcons (entryId);
		return IconsCache_.value (entryId).values ();
	}

	QIcon IconsManager::DrawIcon (const QColor& colour)
	{
		QPixmap px { IconSize, IconSize };
		px.fill (Qt::transparent);

		QPainter p { &px };
		p.setBrush (QBrush { colour, Qt::SolidPattern });
		p.setPen (Qt::NoPen);
		const auto w = px.width ();
		const auto h = px.height ();
		// With a side of 22, w / 4 is 5 in whole numbers, so the circle starts at 6 and is 10
		// wide, leaving 6 on either side.
		p.drawEllipse (w / 2 - w / 4, h / 2 - h / 4, 2 * (w / 4), 2 * (h / 4));
		p.end ();

		return QIcon { px };
	}

	void IconsManager::RebuildEntryIcons (const QByteArray& entryId)
	{
		const auto threshold = Settings_.property ("HidingThreshold").toInt ();

		QHash<QString, QIcon> icons;
		const auto& kinds = EventsSettings_->GetEnabledEvents ();
		for (auto i = kinds.begin (), end = kinds.end (); i != end; ++i)
		{
			const auto rate = EventsManager_->GetEventRate (entryId, i.key ().toUtf8 ());
			if (rate < MinRate)
				continue;

			// A rate above 1 (an event in the future) is drawn opaque.
			auto colour = i.value ();
			colour.setAlphaF (std::min (rate, 1.0));
			// The threshold is on the 0 to 255 alpha scale: a rate of 0.2 gives alpha 51, which a
			// threshold of 51 keeps and 52 hides.
			if (colour.alpha () < threshold)
				continue;

			icons [i.key ()] = DrawIcon (colour);
		}
		// An empty set is stored too, so an entry without icons is not worked out again at each
		// query.
		IconsCache_ [entryId] = icons;
	}

	void IconsManager::handleEntryEventRateChanged (const QByteArray& entryId)
	{
		RebuildEntryIcons (entryId);
		emit iconUpdated (entryId);
	}

	void IconsManager::updateCaches ()
	{
		// RebuildEntryIcons writes to IconsCache_, so the loop walks the old contents, moved out
		// beforehand.
		const auto cached = std::exchange (IconsCache_, {});
		for (auto i = cached.keyBegin (), end = cached.keyEnd (); i != end; ++i)
			RebuildEntryIcons (*i);
	}
}
