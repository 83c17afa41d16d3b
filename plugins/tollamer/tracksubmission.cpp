#include "tracksubmission.h"
#include <QSettings>

namespace Velnor::Tollamer
{
	TrackSubmission::TrackSubmission (const Media::TrackInfo& info, const QDateTime& timestamp)
	: Info_ { info }
	, Timestamp_ { timestamp }
	{
	}

	bool TrackSubmission::IsPresent () const
	{
		return Timestamp_.isValid ();
	}

	void TrackSubmission::Clear ()
	{
		*this = {};
	}

	void WriteSubmission (QSettings& settings, const TrackSubmission& submission)
	{
		const auto& info = submission.Info_;
		settings.setValue ("Artist", info.Artist_);
		settings.setValue ("Album", info.Album_);
		settings.setValue ("Title", info.Title_);
		settings.setValue ("TS", submission.Timestamp_);
		settings.setValue ("Length", info.Length_);
		settings.setValue ("Track", info.TrackNumber_);
	}

	TrackSubmission ReadSubmission (const QSettings& settings)
	{
		TrackSubmission result;
		auto& info = result.Info_;
		info.Artist_ = settings.value ("Artist").toString ();
		info.Album_ = settings.value ("Album").toString ();
		info.Title_ = settings.value ("Title").toString ();
		info.Length_ = settings.value ("Length").toInt ();
		info.TrackNumber_ = settings.value ("Track").toInt ();
		const auto& ts = settings.value ("TS");
		if (ts.canConvert<QDateTime> ())
			result.Timestamp_ = ts.toDateTime ();
		return result;
	}
}
