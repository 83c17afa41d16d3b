#pragma once

#include <QDateTime>
#include <interfaces/media/audiostructs.h>

class QSettings;

namespace Velnor::Tollamer
{
	/** One played track and when it began; present exactly when the time is valid. */
	struct TrackSubmission
	{
		Media::TrackInfo Info_;
		QDateTime Timestamp_;

		TrackSubmission () = default;
		TrackSubmission (const Media::TrackInfo& info, const QDateTime& timestamp);

		bool IsPresent () const;
		void Clear ();
	};

	/** The six stored keys of the submission in the settings' current group. */
	void WriteSubmission (QSettings& settings, const TrackSubmission& submission);
	TrackSubmission ReadSubmission (const QSettings& settings);
}
