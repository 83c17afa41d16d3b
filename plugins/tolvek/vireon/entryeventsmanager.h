#pragma once

#include <functional>
#include <QDateTime>
#include <QHash>
#include <QObject>

class QTimer;

namespace Velnor::Tolvek::Vireon
{
	class XmlSettingsManager;

	/** The current local time as the activity rates read it. */
	using Clock_f = std::function<QDateTime ()>;

	/** The time of the last event of each kind per contact-list entry, and the
	 * activity rate its age gives.
	 *
	 * Every recorded entry is announced again every 10 seconds and whenever
	 * "FadeoutTime" changes; rates are computed when asked for.
	 */
	class EntryEventsManager : public QObject
	{
		Q_OBJECT

		XmlSettingsManager& Settings_;
		const Clock_f Clock_;
		QTimer * const Timer_;

		QHash<QByteArray, QHash<QByteArray, QDateTime>> LastEvents_;
	public:
		static constexpr int TickInterval = 10000;

		EntryEventsManager (XmlSettingsManager& settings, Clock_f clock, QObject *parent = nullptr);

		void RecordEvent (const QByteArray& entryId, const QByteArray& eventType);

		/** 1 at the event, falling linearly to "HidingThreshold" / 255 after
		 * "FadeoutTime" minutes, then on to 0; 0 for what was never recorded.
		 */
		double GetEventRate (const QByteArray& entryId, const QByteArray& eventType) const;
	private slots:
		void decayRates ();
	signals:
		void entryEventRateChanged (const QByteArray& entryId);
	};

	/** The rate of an event secs seconds old under the given settings; a fade-out
	 * time below 1 minute counts as 1.
	 */
	double ComputeEventRate (qint64 secs, int fadeoutMinutes, int threshold);
}
