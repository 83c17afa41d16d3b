/*
 * Keeps only the time of each event and works out its rate on demand, so nothing stored has to be
 * decayed: the timer and a changed fade-out time merely announce the entries again.
 */
#include "entryeventsmanager.h"
#include <algorithm>
#include <QTimer>
#include "xmlsettingsmanager.h"

namespace Velnor::Tolvek::Vireon
{
	double ComputeEventRate (qint64 secs, int fadeoutMinutes, int threshold)
	{
		// The page keeps the time at 1 minute or more; a stored 0 or below would
		// divide by zero or turn the fading round.
		const auto fadeout = std::max (fadeoutMinutes, 1);
		// With a fade-out of 10 minutes and a threshold of 51, the loss is (1 - 0.2) / 10 = 0.08 a
		// minute: 0.6 after 300 seconds, 0.2 after 10 minutes.
		const auto perMinute = (1 - threshold / 255.0) / fadeout;
		return std::max (0.0, 1 - (secs / 60.0) * perMinute);
	}

	EntryEventsManager::EntryEventsManager (XmlSettingsManager& settings, Clock_f clock, QObject *parent)
	: QObject { parent }
	, Settings_ { settings }
	, Clock_ { std::move (clock) }
	, Timer_ { new QTimer { this } }
	{
		Timer_->setInterval (TickInterval);
		connect (Timer_,
				&QTimer::timeout,
				this,
				&EntryEventsManager::decayRates);
		Timer_->start ();

		Settings_.RegisterObject ("FadeoutTime", this, "decayRates");
	}

	void EntryEventsManager::RecordEvent (const QByteArray& entryId, const QByteArray& eventType)
	{
		LastEvents_ [entryId] [eventType] = Clock_ ();
		emit entryEventRateChanged (entryId);
	}

	double EntryEventsManager::GetEventRate (const QByteArray& entryId, const QByteArray& eventType) const
	{
		const auto entry = LastEvents_.constFind (entryId);
		if (entry == LastEvents_.constEnd ())
			return 0;
		const auto last = entry->constFind (eventType);
		if (last == entry->constEnd ())
			return 0;

		return ComputeEventRate (last->secsTo (Clock_ ()),
				Settings_.property ("FadeoutTime").toInt (),
				Settings_.property ("HidingThreshold").toInt ());
	}

	void EntryEventsManager::decayRates ()
	{
		// keys () returns a copy, so a slot that records an event meanwhile does not disturb the
		// loop.
		for (const auto& entryId : LastEvents_.keys ())
			emit entryEventRateChanged (entryId);
	}
}
