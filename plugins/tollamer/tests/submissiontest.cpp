// The record of a played track: made from a track alone or assigned one, it begins now.
#include <QtTest>
#include <plugins/tollamer/tracksubmission.h>

using namespace Velnor;
using namespace Velnor::Tollamer;

namespace
{
	// The values have to match the literals in CheckTrack: a field changed here must change there
	// too.
	Media::TrackInfo Track ()
	{
		Media::TrackInfo info;
		info.Artist_ = "Artist";
		info.Album_ = "Album";
		info.Title_ = "Title";
		info.Genres_ = QStringList { "ambient", "drone" };
		info.Length_ = 321;
		info.Year_ = 1999;
		info.TrackNumber_ = 7;
		info.Other_ = QVariantMap { { "Rating", 4 } };
		return info;
	}

	// A failed QCOMPARE returns from this helper only, so the calling slot runs on although the
	// test is already recorded as failed.
	void CheckTrack (const TrackSubmission& submission)
	{
		const auto& info = submission.Info_;
		QCOMPARE (info.Artist_, QString { "Artist" });
		QCOMPARE (info.Album_, QString { "Album" });
		QCOMPARE (info.Title_, QString { "Title" });
		QCOMPARE (info.Genres_, (QStringList { "ambient", "drone" }));
		QCOMPARE (info.Length_, 321);
		QCOMPARE (info.Year_, 1999);
		QCOMPARE (info.TrackNumber_, 7);
		QCOMPARE (info.Other_, (QVariantMap { { "Rating", 4 } }));
	}
}

class SubmissionTest : public QObject
{
	Q_OBJECT
private slots:
	void madeFromATrack ()
	{
		// The constructor reads the clock itself, so its time can only be bracketed. The bounds
		// are inclusive because all three readings may fall in the same millisecond.
		const auto before = QDateTime::currentDateTime ();
		const TrackSubmission submission { Track () };
		const auto after = QDateTime::currentDateTime ();

		CheckTrack (submission);
		QVERIFY (submission.IsPresent ());
		QVERIFY (submission.Timestamp_ >= before && submission.Timestamp_ <= after);
	}

	void assignedATrack ()
	{
		// The old time and the other title make sure that the assignment replaces both: a time
		// kept from 2001 would lie before the lower bound.
		TrackSubmission submission { {}, QDateTime::fromSecsSinceEpoch (1'000'000'000) };
		submission.Info_.Title_ = "earlier";

		const auto before = QDateTime::currentDateTime ();
		submission = Track ();
		const auto after = QDateTime::currentDateTime ();

		CheckTrack (submission);
		QVERIFY (submission.Timestamp_ >= before && submission.Timestamp_ <= after);

		// Starts from a filled record, so the length has to go from 321 back to 0.
		submission.Clear ();
		QVERIFY (!submission.IsPresent ());
		QVERIFY (submission.Info_.Title_.isEmpty ());
		QCOMPARE (submission.Info_.Length_, 0);
	}
};

QTEST_GUILESS_MAIN (SubmissionTest)
#include "submissiontest.moc"
