/*
 * Runs a Checker over a CheckModel built on fixture services and compares the releases reported
 * missing, the progress events and the warnings with the expected ones. Each test sets up the
 * artists and the provider's answers, builds the model from the artists list, and last creates a
 * Run, which starts the checker and logs its signals as strings. Most tests then spin the event
 * loop until "finished" is in the log and read the result back through the model's roles. A test
 * that needs to look between two steps leaves auto answer off and releases the replies itself.
 */
#include <QtTest>
#include <QPointer>
#include <tests/support/flushdeletes.h>
#include <tests/support/messagerecorder.h>
#include <plugins/sornel/hobbrin/checker.h>
#include <plugins/sornel/hobbrin/checkmodel.h>
#include <plugins/sornel/hobbrin/missingmodel.h>
#include "hobbrintest.h"

using namespace Velnor;
using namespace Velnor::SORNEL::Hobbrin;
using Tests::Services;
using Tests::RowOf;
using Tests::ReleasesOf;

// QTest columns and QFETCH need a type that the meta-type system knows. The macro has to stand
// outside any namespace, so it spells the type out instead of using the alias below.
Q_DECLARE_METATYPE (QList<Velnor::Media::ReleaseInfo::Type>)

namespace
{
	using Types_t = QList<Media::ReleaseInfo::Type>;

	// The names come back in row order, so comparing with a list checks the order of the missing
	// releases too.
	QStringList MissingNames (const CheckModel& model, int artistId)
	{
		const auto releases = ReleasesOf (model, artistId);
		QStringList result;
		for (const auto& name : Tests::Column (releases, ReleasesSubmodel::ReleaseName))
			result << name.toString ();
		return result;
	}

	/** "name|year" */
	QList<QPair<QString, int>> ParseAlbums (const QStringList& albums)
	{
		QList<QPair<QString, int>> result;
		// Sections count from 0: "Alpha|2000" gives the name "Alpha" and the year 2000.
		for (const auto& album : albums)
			result.append ({ album.section ('|', 0, 0), album.section ('|', 1, 1).toInt () });
		return result;
	}

	/** "name|year|type", identifiers r1, r2... */
	QList<Media::ReleaseInfo> ParseReleases (const QStringList& releases)
	{
		QList<Media::ReleaseInfo> result;
		// The last section is cast to the enum unchecked, so the numbers in the test strings must
		// follow its values: the expected results below rest on 0 for an album, 1 for an EP and 4
		// for a live release.
		for (const auto& release : releases)
			result << Fixture::DiscoProvider::MakeRelease ("r" + QString::number (result.size () + 1),
					release.section ('|', 0, 0),
					release.section ('|', 1, 1).toInt (),
					static_cast<Media::ReleaseInfo::Type> (release.section ('|', 2, 2).toInt ()));
		return result;
	}

	/** A check of the scheduled artists of the model, followed to its end. */
	struct Run
	{
		// Owns the checker, so one that still waits for a reply goes with the Run. The tests
		// declare the Run after the model and the services, hence it is destroyed before them.
		QObject Parent_;
		// Both signals write to one log, which keeps their order relative to each other: a check
		// of two artists reads "2", "1", "0", "finished".
		QStringList Events_;
		// Turns null once the checker is deleted; noProviderEndsAtOnce waits for that.
		QPointer<Checker> Checker_;

		// The connections capture this, so a Run must stay where it was built. Its QObject member
		// already rules out copying.
		Run (CheckModel& model, Services& s, const Types_t& types)
		{
			// Connecting after construction loses no event, because the checker emits nothing
			// before control returns to the event loop; progressCountsDownToTheEnd holds it to
			// that.
			Checker_ = new Checker { &model, types, s.Sornel_, s.Proxy_, &Parent_ };
			QObject::connect (Checker_, &Checker::progress,
					[this] (int remaining) { Events_ << QString::number (remaining); });
			QObject::connect (Checker_, &Checker::finished,
					[this] { Events_ << "finished"; });
		}

		bool Finished () const
		{
			return Events_.contains ("finished");
		}
	};
}

class CheckerTest : public QObject
{
	Q_OBJECT
private slots:
	void discography_data ()
	{
		QTest::addColumn<QStringList> ("albums");
		QTest::addColumn<QStringList> ("discography");
		QTest::addColumn<Types_t> ("types");
		QTest::addColumn<QStringList> ("missing");
		QTest::addColumn<bool> ("differentArtist");

		const Types_t albumsAndEPs { Media::ReleaseInfo::Album, Media::ReleaseInfo::EP };
		// Alpha is there twice, first as an EP of 2000 and then as an album of 2001, so the kind
		// filter decides which of the two an owned "Alpha" can meet.
		const QStringList discography { "Alpha|2000|1", "Alpha|2001|0", "Beta|2003|0", "Gamma|2004|1" };

		// The filter leaves Alpha of 2001 and Beta. The owned Alpha is of 2000 and still strikes
		// the album of 2001: a name match does not need the same year.
		QTest::newRow ("albums only: the EP neither reported nor matched")
				<< QStringList { "Alpha|2000" } << discography << Types_t { Media::ReleaseInfo::Album }
				<< QStringList { "Beta" } << false;
		// All four releases pass the filter. One owned Alpha uses up one of the two, so the other
		// stays in the result with Beta and Gamma.
		QTest::newRow ("albums and EPs: the EP comes first and is matched")
				<< QStringList { "Alpha|2000" } << discography << albumsAndEPs
				<< QStringList { "Alpha", "Beta", "Gamma" } << false;
		// Gamma is an EP and was filtered out, so it is not missing. An empty result alone gives
		// no warning about a different artist.
		QTest::newRow ("the albums cover the filtered discography")
				<< QStringList { "Alpha|2001", "Beta|2003" } << discography << Types_t { Media::ReleaseInfo::Album }
				<< QStringList {} << false;
		// With nothing left to match, the outcome is the same as for a complete mismatch: no
		// missing release, but the warning.
		QTest::newRow ("an empty kind list drops every release")
				<< QStringList { "Alpha|2001" } << discography << Types_t {}
				<< QStringList {} << true;
		// None of the owned albums is in the discography, so it is taken for somebody else's and
		// its four releases are not reported.
		QTest::newRow ("nothing matches: a different artist of the name")
				<< QStringList { "Delta|1990" } << discography << albumsAndEPs
				<< QStringList {} << true;
		QTest::newRow ("two albums of one name strike two releases")
				<< QStringList { "Same|2000", "Same|2000" } << QStringList { "Same|2000|0", "Same|2000|0", "Other|2002|0" }
				<< albumsAndEPs << QStringList { "Other" } << false;
		// The second Same stays missing: an owned album is used up by its first match.
		QTest::newRow ("one album strikes one release of its name")
				<< QStringList { "Same|2000" } << QStringList { "Same|2000|0", "Same|2000|0", "Other|2002|0" }
				<< albumsAndEPs << QStringList { "Same", "Other" } << false;
		// An empty name matches by year alone. Beta is the release of 2003, so it goes, and that
		// one match is enough to avoid the warning.
		QTest::newRow ("an album that normalises to empty strikes the first of its year")
				<< QStringList { "(...)|2003" } << discography << albumsAndEPs
				<< QStringList { "Alpha", "Alpha", "Gamma" } << false;
		// The order of the kinds does not matter. Alpha and Live at Home pass the filter and the
		// owned Alpha strikes the first; kinds 5 and 3 were not asked for.
		QTest::newRow ("kinds beyond albums and EPs")
				<< QStringList { "Alpha|2001" } << QStringList { "Alpha|2001|0", "Live at Home|2002|4", "Score|2003|5", "Hits|2004|3" }
				<< Types_t { Media::ReleaseInfo::Live, Media::ReleaseInfo::Album } << QStringList { "Live at Home" } << false;
	}

	void discography ()
	{
		QFETCH (QStringList, albums);
		QFETCH (QStringList, discography);
		QFETCH (Types_t, types);
		QFETCH (QStringList, missing);
		QFETCH (bool, differentArtist);

		Services s;
		s.AddArtist (7, "Kino", ParseAlbums (albums));
		const auto& releases = ParseReleases (discography);
		s.Disco_.SetReleases ("Kino", releases);
		s.Disco_.SetAutoAnswer (true);

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		MissingModel filter;
		filter.setSourceModel (&model);

		// Created before the check starts, so that it sees the warnings the check prints.
		TestSupport::WarningRecorder warnings;
		Run run { model, s, types };
		QTRY_VERIFY_WITH_TIMEOUT (run.Finished (), 30000);

		QCOMPARE (MissingNames (model, 7), missing);
		const auto& row = RowOf (model, 7);
		QCOMPARE (row.data (CheckModel::MissingCount).toInt (), missing.size ());
		QCOMPARE (row.data (CheckModel::IsChecked).toBool (), true);
		// Counts the owned albums, matched or not: in the Delta row it is 1 although nothing
		// matched.
		QCOMPARE (row.data (CheckModel::PresentCount).toInt (), albums.size ());
		// The filter shows an artist only when something is missing, so the single artist gives
		// one row or none.
		QCOMPARE (filter.rowCount (), missing.isEmpty () ? 0 : 1);

		const auto& different = warnings.Containing ("we probably found something different for");
		QCOMPARE (different.size (), differentArtist ? 1 : 0);
		if (differentArtist)
		{
			QVERIFY (different.at (0).contains ("Kino"));
			// One line per release of the chosen kinds, none when no kind is chosen.
			int expectedLines = 0;
			// contains adds 0 or 1. In the Delta row all four releases are albums or EPs, so four
			// lines with a tab are expected.
			for (const auto& release : releases)
				expectedLines += types.contains (release.Type_);
			QCOMPARE (warnings.Containing ("\t").size (), expectedLines);
		}
	}

	void progressCountsDownToTheEnd ()
	{
		Services s;
		for (int id : { 1, 2, 3 })
			s.AddArtist (id, "Artist " + QString::number (id), { { "Album", 2000 } });
		s.Disco_.SetAutoAnswer (true);

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		Run run { model, s, { Media::ReleaseInfo::Album } };
		// The count is known right after construction, before the first request.
		QCOMPARE (run.Checker_->GetRemainingCount (), 3);
		// Nothing before the creator's turn ends.
		QVERIFY (run.Events_.isEmpty ());
		QTRY_VERIFY_WITH_TIMEOUT (run.Finished (), 30000);
		// Three artists give four numbers: the full count at the start, then one after each
		// answer.
		QCOMPARE (run.Events_, (QStringList { "3", "2", "1", "0", "finished" }));
		QCOMPARE (s.Disco_.Asked (), (QStringList { "Artist 1", "Artist 2", "Artist 3" }));
	}

	void onlyScheduledArtistsAreAsked ()
	{
		Services s;
		for (int id : { 1, 2, 3, 4 })
			s.AddArtist (id, "Artist " + QString::number (id), { { "Album", 2000 } });
		s.Disco_.SetAutoAnswer (true);

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		// Artist 2 stays off, while 4 is switched off and on again and must return to its old
		// place in the queue.
		model.setArtistScheduled (2, false);
		model.setArtistScheduled (4, false);
		model.setArtistScheduled (4, true);
		Run run { model, s, { Media::ReleaseInfo::Album } };
		QTRY_VERIFY_WITH_TIMEOUT (run.Finished (), 30000);
		QCOMPARE (s.Disco_.Asked (), (QStringList { "Artist 1", "Artist 3", "Artist 4" }));
		QCOMPARE (run.Events_, (QStringList { "3", "2", "1", "0", "finished" }));
	}

	void providerErrorReportsNothingAndGoesOn ()
	{
		Services s;
		s.AddArtist (1, "Broken", { { "Alpha", 2000 } });
		s.AddArtist (2, "Fine", { { "Alpha", 2000 } });
		// Broken gets the same discography as Fine, so Beta would show up as missing if the error
		// were ignored.
		for (const auto& name : { "Broken", "Fine" })
			s.Disco_.SetReleases (name, ParseReleases ({ "Alpha|2000|0", "Beta|2001|0" }));
		s.Disco_.SetOutcome ("Broken", Fixture::DiscoProvider::Outcome::Error);
		s.Disco_.SetAutoAnswer (true);

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		Run run { model, s, { Media::ReleaseInfo::Album } };
		QTRY_VERIFY_WITH_TIMEOUT (run.Finished (), 30000);

		// A failed request still marks the artist as checked, with nothing missing, and the
		// countdown goes on as usual.
		QVERIFY (RowOf (model, 1).data (CheckModel::IsChecked).toBool ());
		QCOMPARE (RowOf (model, 1).data (CheckModel::MissingCount).toInt (), 0);
		QCOMPARE (MissingNames (model, 2), QStringList { "Beta" });
		QCOMPARE (run.Events_, (QStringList { "2", "1", "0", "finished" }));
	}

	void providerThatNeverAnswersKeepsTheCheckWaiting ()
	{
		Services s;
		s.AddArtist (1, "Silent", { { "Alpha", 2000 } });
		s.AddArtist (2, "Fine", { { "Alpha", 2000 } });
		s.Disco_.SetOutcome ("Silent", Fixture::DiscoProvider::Outcome::Never);

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		Run run { model, s, { Media::ReleaseInfo::Album } };
		QTRY_COMPARE_WITH_TIMEOUT (s.Disco_.WaitingCount (), 1, 30000);
		// Answer returns false for a request set never to be answered, and the request keeps
		// waiting.
		QVERIFY (!s.Disco_.Answer (0));
		// Gives a second request, if one had been queued by mistake, the chance to go out before
		// the next comparison.
		QCoreApplication::processEvents ();
		// One request at a time: the second artist is not asked while the first waits.
		QCOMPARE (s.Disco_.Asked (), QStringList { "Silent" });
		QCOMPARE (run.Events_, QStringList { "2" });
		QVERIFY (!RowOf (model, 1).data (CheckModel::IsChecked).toBool ());
	}

	void noProviderEndsAtOnce ()
	{
		// All three flags are off, so there is no provider to ask for a discography.
		Services s { Services::With { false, false, false } };
		s.AddArtist (1, "Anyone", { { "Alpha", 2000 } });

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		TestSupport::WarningRecorder warnings;
		Run run { model, s, { Media::ReleaseInfo::Album } };
		QTRY_VERIFY_WITH_TIMEOUT (run.Finished (), 30000);
		// Without a provider not even the starting count is reported, unlike with an empty queue,
		// which reports "0" first.
		QCOMPARE (run.Events_, QStringList { "finished" });
		QCOMPARE (warnings.Containing ("no providers :(").size (), 1);
		// Parent_ is still alive here, so the pointer can only turn null because the checker
		// deletes itself after it finished.
		QTRY_VERIFY_WITH_TIMEOUT (!run.Checker_, 30000);
	}

	void emptyQueueEndsAtOnce ()
	{
		Services s;
		s.AddArtist (1, "Anyone", { { "Alpha", 2000 } });

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		model.selectNone ();
		// Removes the rows that selectNone has just unscheduled; the other way round the row would
		// stay and be checked.
		model.RemoveUnscheduled ();
		Run run { model, s, { Media::ReleaseInfo::Album } };
		QCOMPARE (run.Checker_->GetRemainingCount (), 0);
		QTRY_VERIFY_WITH_TIMEOUT (run.Finished (), 30000);
		QCOMPARE (run.Events_, (QStringList { "0", "finished" }));
		QVERIFY (s.Disco_.Asked ().isEmpty ());
	}

	void eachAnswerMovesTheCheckOneStep ()
	{
		Services s;
		s.AddArtist (1, "First", { { "Alpha", 2000 } });
		s.AddArtist (2, "Second", { { "Alpha", 2000 } });
		s.Disco_.SetReleases ("First", ParseReleases ({ "Alpha|2000|0", "One|2001|0" }));
		s.Disco_.SetReleases ("Second", ParseReleases ({ "Alpha|2000|0", "Two|2001|0" }));

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		Run run { model, s, { Media::ReleaseInfo::Album } };
		QTRY_COMPARE_WITH_TIMEOUT (s.Disco_.WaitingCount (), 1, 30000);
		QVERIFY (s.Disco_.Answer (0));
		// Compared without waiting: the answer to the first request sends the second one within
		// the same call. Position 0 is therefore the next artist again.
		QCOMPARE (s.Disco_.WaitingCount (), 1);
		QVERIFY (s.Disco_.Answer (0));
		// The last answer also ends the check inside the call, with no turn of the event loop in
		// between.
		QVERIFY (run.Finished ());
		QCOMPARE (MissingNames (model, 1), QStringList { "One" });
		QCOMPARE (MissingNames (model, 2), QStringList { "Two" });
		QCOMPARE (run.Events_, (QStringList { "2", "1", "0", "finished" }));
	}
};

QTEST_MAIN (CheckerTest)
#include "checkertest.moc"
