#pragma once

#include <memory>
#include <QDateTime>
#include <QList>
#include <interfaces/media/audiostructs.h>

class QSettings;
class QUrl;

namespace Velnor::Tollamer
{
	/** One played track and when it began; present exactly when the time is valid. */
	struct TrackSubmission
	{
		Media::TrackInfo Info_;
		QDateTime Timestamp_;

		TrackSubmission () = default;
		/** The track, begun now. */
		explicit TrackSubmission (const Media::TrackInfo& info);
		TrackSubmission (const Media::TrackInfo& info, const QDateTime& timestamp);

		/** The track, begun now. */
		TrackSubmission& operator= (const Media::TrackInfo& info);

		bool IsPresent () const;
		void Clear ();
	};

	/** The six stored keys of the submission in the settings' current group. */
	void WriteSubmission (QSettings& settings, const TrackSubmission& submission);
	TrackSubmission ReadSubmission (const QSettings& settings);

	/** The plug-in's store in the group of the queue of the account (handshake URL, login). */
	std::unique_ptr<QSettings> OpenQueueGroup (const QUrl& url, const QString& login);

	/** A session's stored queue in the settings' current group: the submission in flight
	 * ("LastSubmit", kept only while one is present), then the waiting ones ("Items").
	 */
	void WriteQueue (QSettings& settings, const TrackSubmission& inFlight, const QList<TrackSubmission>& queue);

	/** The stored queue in the settings' current group: the submission in flight first, then
	 * the waiting entries the store holds, whatever their count says; entries without a
	 * valid time are dropped with a warning.
	 */
	QList<TrackSubmission> ReadQueue (QSettings& settings);
}
