/*
 * Keeps played tracks and their start times, and stores an account's queue of them in the
 * settings. A caller gets the account's group from OpenQueueGroup and hands it to WriteQueue or
 * ReadQueue, which store each track through WriteSubmission and ReadSubmission. A valid time is
 * the one mark of presence, in memory as in the store.
 */
#include "tracksubmission.h"
#include <QCoreApplication>
#include <QSettings>
#include <QUrl>
#include <QtDebug>
#include <util/util/settingsarray.h>
#include <util/util/settingsstorefile.h>
#include <util/util/signature.h>
#include <xsd/namedsettingsmanager.h>

namespace Velnor::Tollamer
{
	namespace
	{
		const QString LastSubmitGroup = "LastSubmit";
		const QString ItemsArray = "Items";
	}

	TrackSubmission::TrackSubmission (const Media::TrackInfo& info)
	: TrackSubmission { info, QDateTime::currentDateTime () }
	{
	}

	TrackSubmission::TrackSubmission (const Media::TrackInfo& info, const QDateTime& timestamp)
	: Info_ { info }
	, Timestamp_ { timestamp }
	{
	}

	// The right side is a TrackSubmission, so the implicit assignment is chosen and this operator
	// does not call itself. The old time goes along with the old track.
	TrackSubmission& TrackSubmission::operator= (const Media::TrackInfo& info)
	{
		return *this = TrackSubmission { info };
	}

	bool TrackSubmission::IsPresent () const
	{
		return Timestamp_.isValid ();
	}

	void TrackSubmission::Clear ()
	{
		*this = TrackSubmission {};
	}

	// Genres_, Year_ and Other_ are not written, so they are lost in a round trip.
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

	// Missing keys give empty strings, zeros and an invalid time, so an empty group reads as an
	// absent submission. ReadQueue relies on this for "LastSubmit".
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

	std::unique_ptr<QSettings> OpenQueueGroup (const QUrl& url, const QString& login)
	{
		// The nested groups are still open on return, so the caller's keys are relative to this
		// account. Another URL or login leads to a separate queue.
		auto settings = Util::OpenSettingsStore (QCoreApplication::organizationName (),
				Util::NamedSettingsManager::GetStoreName ("Tollamer"));
		settings->beginGroup ("Queues");
		settings->beginGroup (url.toString ());
		settings->beginGroup (login);
		return settings;
	}

	void WriteQueue (QSettings& settings, const TrackSubmission& inFlight, const QList<TrackSubmission>& queue)
	{
		// Removed even when nothing is in flight: an old entry left here would come back as the
		// first track of the next ReadQueue.
		settings.remove (LastSubmitGroup);
		settings.beginGroup (LastSubmitGroup);
		if (inFlight.IsPresent ())
			WriteSubmission (settings, inFlight);
		settings.endGroup ();

		// Only the entries of this queue stay: the entries are read whatever the count says.
		settings.remove (ItemsArray);
		settings.beginWriteArray (ItemsArray);
		for (int i = 0; i < queue.size (); ++i)
		{
			settings.setArrayIndex (i);
			WriteSubmission (settings, queue.at (i));
		}
		settings.endArray ();
	}

	QList<TrackSubmission> ReadQueue (QSettings& settings)
	{
		QList<TrackSubmission> result;

		// The track in flight becomes an ordinary head of the list: A in flight with B and C
		// waiting reads back as A, B, C.
		settings.beginGroup (LastSubmitGroup);
		const auto& last = ReadSubmission (settings);
		if (last.IsPresent ())
			result << last;
		settings.endGroup ();

		const auto& indices = Util::GetStoredArrayIndices (settings, ItemsArray);
		settings.beginReadArray (ItemsArray);
		// The indices come from the stored keys and may have gaps, so they are used as they are
		// instead of counting up.
		for (const auto index : indices)
		{
			settings.setArrayIndex (index);
			const auto& item = ReadSubmission (settings);
			// Without a time it would read as nothing in flight once posted.
			if (!item.IsPresent ())
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "dropping a queued track without a valid time:"
						<< item.Info_.Artist_
						<< item.Info_.Title_;
				continue;
			}
			result << item;
		}
		settings.endArray ();
		return result;
	}
}
