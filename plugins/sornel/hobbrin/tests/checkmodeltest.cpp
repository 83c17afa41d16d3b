/*
 * Tests the model of artists, the releases model each artist row carries and the filter that
 * leaves only artists with missing releases. No checker runs here: the tests pass results to
 * SetMissingReleases themselves, which fills the artist's releases model and asks the cover
 * provider, while the artist pictures are requested when the model is constructed. Services, icons
 * and artists therefore have to be set up before the model. Replies are released by position, so a
 * test can let one arrive after its row was replaced or removed. FlushDeletes then carries out the
 * deletions that were put off.
 */
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <tests/support/flushdeletes.h>
#include <tests/support/messagerecorder.h>
#include <plugins/sornel/hobbrin/checkmodel.h>
#include <plugins/sornel/hobbrin/missingmodel.h>
#include "hobbrintest.h"

using namespace Velnor;
using namespace Velnor::SORNEL::Hobbrin;
using Tests::Services;
using Tests::RowOf;
using Tests::ReleasesOf;

namespace
{
	QStringList Names (const QAbstractItemModel *model, int role)
	{
		QStringList result;
		for (const auto& value : Tests::Column (model, role))
			result << value.toString ();
		return result;
	}

	Media::ReleaseInfo Release (const QString& id, const QString& name, int year = 2000)
	{
		return Fixture::DiscoProvider::MakeRelease (id, name, year);
	}

	// Returns the identifiers as variants, so that they compare with the same kind of list as
	// Tests::Column gives.
	QVariantList IdsOf (const Collection::Artists_t& artists)
	{
		QVariantList result;
		for (const auto& artist : artists)
			result << artist.ID_;
		return result;
	}
}

class CheckModelTest : public QObject
{
	Q_OBJECT
private slots:
	void artistsWorthChecking_data ()
	{
		QTest::addColumn<QString> ("name");
		QTest::addColumn<int> ("albums");
		QTest::addColumn<bool> ("listed");

		QTest::newRow ("plain") << "Kino" << 1 << true;
		// Two albums would be enough to be listed; it is the " vs. " in the name that keeps the
		// artist out, as " with " does in the next row.
		QTest::newRow ("versus") << "DJ A vs. DJ B" << 2 << false;
		QTest::newRow ("with") << "Band with Orchestra" << 2 << false;
		// This row and the four after it mark the limits of that rule. It is case-sensitive, "vs"
		// needs its full stop, and "with" counts only as a word of its own with more text behind
		// it.
		QTest::newRow ("versus in capitals") << "DJ A Vs. DJ B" << 2 << true;
		QTest::newRow ("with in capitals") << "Band WITH Orchestra" << 2 << true;
		QTest::newRow ("versus without its full stop") << "DJ A vs DJ B" << 2 << true;
		QTest::newRow ("with at the end") << "Play with" << 2 << true;
		QTest::newRow ("with inside a word") << "Withering Heights" << 2 << true;
		// The name is fine, but with no album there is nothing to compare a discography with.
		QTest::newRow ("no album") << "Nobody" << 0 << false;
	}

	void artistsWorthChecking ()
	{
		QFETCH (QString, name);
		QFETCH (int, albums);
		QFETCH (bool, listed);

		Services s;
		QList<QPair<QString, int>> albumList;
		// Two albums become "Album 0" of 2000 and "Album 1" of 2001; none leaves the list empty.
		for (int i = 0; i < albums; ++i)
			albumList.append ({ "Album " + QString::number (i), 2000 + i });
		s.AddArtist (5, name, albumList);

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		QCOMPARE (model.rowCount (), listed ? 1 : 0);
		// selectAll must schedule only artists that have a row. An artist left out by name or for
		// want of albums must not slip in through it.
		model.selectAll ();
		QCOMPARE (IdsOf (model.GetScheduledArtists ()), listed ? QVariantList { 5 } : QVariantList {});
		if (!listed)
			return;

		const auto& row = model.index (0, 0);
		QCOMPARE (row.data (Qt::DisplayRole).toString (), name);
		QCOMPARE (row.data (CheckModel::ArtistId).toInt (), 5);
		QCOMPARE (row.data (CheckModel::ArtistName).toString (), name);
		QCOMPARE (row.data (CheckModel::Scheduled).toBool (), true);
		QCOMPARE (row.data (CheckModel::IsChecked).toBool (), false);
		QCOMPARE (row.data (CheckModel::MissingCount).toInt (), 0);
		QCOMPARE (row.data (CheckModel::PresentCount).toInt (), albums);
		QCOMPARE (row.data (CheckModel::ArtistImageUrl).toString (), model.GetDefaultArtistImage ());
	}

	void defaultPicturesAreThemeIcons ()
	{
		Services s;
		// Large icons, which the model scales down.
		for (const auto& [name, colour] : { std::pair { "media-optical", Qt::red }, { "view-media-artist", Qt::blue } })
		{
			// Larger than both expected sizes, 260 and 380, so the size comparison below proves
			// that the picture was scaled.
			QPixmap large { 512, 512 };
			large.fill (colour);
			// Has to be in place before the model is built, since the model asks for both icons
			// while it is constructed.
			s.Icons_.Icons_ [name] = QIcon { large };
		}
		s.AddArtist (1, "Kino", { { "Blood Type", 1988 } });
		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };

		QVERIFY (s.Icons_.Asked_.contains ("media-optical"));
		QVERIFY (s.Icons_.Asked_.contains ("view-media-artist"));
		// Pairs each default picture with the side length it should have; the length also tells
		// the loop which colour to expect.
		for (const auto& [url, size] : { std::pair { model.GetDefaultReleaseArt (), 260 }, { model.GetDefaultArtistImage (), 380 } })
		{
			QVERIFY (url.startsWith ("data:image/png;base64,"));
			QImage image;
			// The picture is held in the URL itself: what follows the comma is the PNG in base64.
			QVERIFY (image.loadFromData (QByteArray::fromBase64 (url.mid (url.indexOf (',') + 1).toLatin1 ()), "PNG"));
			QCOMPARE (image.size (), (QSize { size, size }));
			// The middle pixel, (130, 130) or (190, 190), shows which icon was used: red for the
			// release art, blue for the artist.
			QCOMPARE (image.pixelColor (size / 2, size / 2), QColor { size == 260 ? Qt::red : Qt::blue });
		}
	}

	void roleNames ()
	{
		Services s;
		s.AddArtist (1, "Kino", { { "Blood Type", 1988 } });
		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };

		// QML delegates bind to these names. The numbers start at Qt::UserRole + 1, which is 257,
		// so a role inserted in the middle or a changed order shows up here.
		const QHash<int, QByteArray> artistRoles
		{
			{ 257, "artistId" }, { 258, "artistName" }, { 259, "scheduled" }, { 260, "isChecked" },
			{ 261, "artistImageUrl" }, { 262, "releases" }, { 263, "missingCount" }, { 264, "presentCount" }
		};
		QCOMPARE (model.roleNames (), artistRoles);
		// These start at 257 as well. That is no clash, as the releases are a model of their own,
		// but a role number means something only together with its model.
		const QHash<int, QByteArray> releaseRoles { { 257, "releaseName" }, { 258, "releaseYear" }, { 259, "releaseArt" } };
		QCOMPARE (ReleasesOf (model, 1)->roleNames (), releaseRoles);
	}

	void rolesReachQml ()
	{
		Services s;
		s.AddArtist (1, "Kino", { { "Blood Type", 1988 } });
		s.AddArtist (2, "The Doors", { { "Strange Days", 1967 }, { "L.A. Woman", 1971 } });
		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		MissingModel filter;
		filter.setSourceModel (&model);
		// Only the first artist gets a report, so the two rows differ in isChecked and
		// missingCount and the filter passes just one.
		model.SetMissingReleases ({ Release ("r1", "Star Called Sun", 1989) }, s.Artist (1));

		QQmlEngine engine;
		// The names must be in the context before the component is created, because the Repeaters
		// look up their models by them.
		engine.rootContext ()->setContextProperty ("artistsModel", &model);
		engine.rootContext ()->setContextProperty ("checkedModel", &filter);
		QQmlComponent component { &engine };
		// Each delegate gathers its roles in one array, which C++ reads as a single property. Of a
		// picture only the first five characters are kept: "data:" is enough to recognise a
		// default picture.
		component.setData (R"(
				import QtQuick 2.5
				Item {
					Item {
						objectName: "artists"
						Repeater {
							model: artistsModel
							Item {
								objectName: "artist"
								property var values: [artistId, artistName, scheduled, isChecked, missingCount, presentCount, String (artistImageUrl).substring (0, 5)]
							}
						}
					}
					Item {
						objectName: "checked"
						Repeater {
							model: checkedModel
							Item {
								objectName: "checkedArtist"
								property int artist: artistId
								Repeater {
									model: releases
									Item {
										objectName: "release"
										property var values: [releaseName, releaseYear, String (releaseArt).substring (0, 5)]
									}
								}
							}
						}
					}
				})", {});
		// Declared after the engine and the models, so the items are destroyed before what they
		// are bound to.
		std::unique_ptr<QObject> root { component.create () };
		QVERIFY2 (root, qPrintable (component.errorString ()));

		// The delegates, without the repeaters beside them.
		const auto named = [] (const QQuickItem *parent, const QString& name)
		{
			QList<QQuickItem*> result;
			// A Repeater gives its delegates to its own parent item, so they are found among that
			// item's visual children and not below the Repeater.
			for (const auto item : parent->childItems ())
				if (item->objectName () == name)
					result << item;
			return result;
		};

		const auto artists = named (root->findChild<QQuickItem*> ("artists"), "artist");
		QCOMPARE (artists.size (), 2);
		// The order follows the array in the delegate: identifier, name, scheduled, checked,
		// missing, present, start of the picture.
		QCOMPARE (artists.at (0)->property ("values").toList (), (QVariantList { 1, "Kino", true, true, 1, 1, "data:" }));
		QCOMPARE (artists.at (1)->property ("values").toList (), (QVariantList { 2, "The Doors", true, false, 0, 2, "data:" }));

		const auto checked = named (root->findChild<QQuickItem*> ("checked"), "checkedArtist");
		QCOMPARE (checked.size (), 1);
		QCOMPARE (checked.at (0)->property ("artist").toInt (), 1);
		// These items come from the inner Repeater, whose model is the releases role of the outer
		// row, so this also proves that the nested model reaches QML through the filter.
		const auto releases = named (checked.at (0), "release");
		QCOMPARE (releases.size (), 1);
		QCOMPARE (releases.at (0)->property ("values").toList (), (QVariantList { "Star Called Sun", 1989, "data:" }));
	}

	void modelsStayConsistent ()
	{
		Services s;
		for (int id : { 1, 2, 3, 4 })
			s.AddArtist (id, "Artist " + QString::number (id), { { "Album", 2000 } });
		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		MissingModel filter;
		filter.setSourceModel (&model);
		// Makes the filter look at a row again when its data changes, so a new missing count alone
		// moves an artist in or out.
		filter.setDynamicSortFilter (true);
		// The testers check the models at every signal, so they are attached before the first
		// change. A row change without the matching begin and end calls fails here even if the
		// final contents are right.
		QAbstractItemModelTester checkTester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };
		QAbstractItemModelTester filterTester { &filter, QAbstractItemModelTester::FailureReportingMode::QtTest };
		QAbstractItemModelTester releasesTester { ReleasesOf (model, 2), QAbstractItemModelTester::FailureReportingMode::QtTest };

		model.setArtistScheduled (1, false);
		// There is no artist 99; the call must leave the model as it is.
		model.setArtistScheduled (99, true);
		model.selectNone ();
		model.selectAll ();
		// selectNone and selectAll have overwritten the earlier choice for artist 1, so only 3 is
		// off now.
		model.setArtistScheduled (3, false);
		QCOMPARE (IdsOf (model.GetScheduledArtists ()), (QVariantList { 1, 2, 4 }));
		QCOMPARE (Tests::Column (&model, CheckModel::Scheduled), (QVariantList { true, true, false, true }));

		model.SetMissingReleases ({ Release ("a", "A"), Release ("b", "B") }, s.Artist (2));
		// An empty report still counts as a check: artist 4 turns to checked with 0 missing and
		// stays out of the filter.
		model.SetMissingReleases ({}, s.Artist (4));
		model.SetMissingReleases ({ Release ("c", "C") }, s.Artist (3));
		// The reports came in the order 2, 4, 3, but the filter keeps the order of the artist
		// rows.
		QCOMPARE (Tests::Column (&filter, CheckModel::ArtistId), (QVariantList { 2, 3 }));
		QCOMPARE (Tests::Column (&model, CheckModel::MissingCount), (QVariantList { 0, 2, 1, 0 }));
		QCOMPARE (Tests::Column (&model, CheckModel::IsChecked), (QVariantList { false, true, true, true }));

		// A second report replaces the rows of the first: A and B go and only D is left.
		model.SetMissingReleases ({ Release ("d", "D") }, s.Artist (2));
		QCOMPARE (Names (ReleasesOf (model, 2), ReleasesSubmodel::ReleaseName), QStringList { "D" });
		// Nothing is missing any more, so artist 2 leaves the filter while its row stays in the
		// model.
		model.SetMissingReleases ({}, s.Artist (2));
		QCOMPARE (Tests::Column (&filter, CheckModel::ArtistId), (QVariantList { 3 }));

		// Artist 3 goes although it has a missing release: only the scheduled flag counts here.
		// The filter loses its last row with it.
		model.RemoveUnscheduled ();
		QCOMPARE (Tests::Column (&model, CheckModel::ArtistId), (QVariantList { 1, 2, 4 }));
		QCOMPARE (filter.rowCount (), 0);
		// The artists list stays whole: the artist without a row is not scheduled again.
		model.selectAll ();
		QCOMPARE (IdsOf (model.GetScheduledArtists ()), (QVariantList { 1, 2, 4 }));

		model.selectNone ();
		model.RemoveUnscheduled ();
		QCOMPARE (model.rowCount (), 0);
		QVERIFY (model.GetScheduledArtists ().isEmpty ());
		// The releases models of removed rows are deleted later; doing it now keeps that inside
		// the test, with the testers still attached.
		TestSupport::FlushDeletes ();
	}

	void reportForAnArtistWithoutRow ()
	{
		Services s;
		s.AddArtist (1, "Kino", { { "Blood Type", 1988 } });
		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		TestSupport::WarningRecorder warnings;
		// The artist is made on the spot and was never in the model's list. The report must be
		// dropped with one warning that names the artist.
		model.SetMissingReleases ({ Release ("a", "A") }, TestSupport::FakeSornelProxy::MakeArtist (9, "Stranger"));
		QCOMPARE (warnings.Containing ("no item for artist").size (), 1);
		QVERIFY (warnings.Containing ("no item for artist").at (0).contains ("Stranger"));
	}

	void biographySetsThePicture ()
	{
		Services s { Services::With { false, false, true } };
		s.AddArtist (1, "Kino", { { "Blood Type", 1988 } });
		s.AddArtist (2, "Broken", { { "Alpha", 2000 } });
		s.AddArtist (3, "Empty", { { "Alpha", 2000 } });
		s.AddArtist (4, "Gone", { { "Alpha", 2000 } });
		s.Bio_.SetPicture ("Kino", QUrl { "file:///pictures/kino.png" });
		s.Bio_.SetPicture ("Broken", QUrl { "file:///pictures/broken.png" });
		s.Bio_.SetPicture ("Gone", QUrl { "file:///pictures/gone.png" });
		// Broken has a picture and fails all the same, whereas Empty answers without an error but
		// has no picture.
		s.Bio_.SetFailing ("Broken");

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };
		// All four requests go out during construction and wait, so the default picture is still
		// shown below.
		QCOMPARE (s.Bio_.WaitingCount (), 4);
		QCOMPARE (s.Bio_.AdditionalImagesAsked (), (QList<bool> { false, false, false, false }));
		QCOMPARE (RowOf (model, 1).data (CheckModel::ArtistImageUrl).toString (), model.GetDefaultArtistImage ());

		// Artist 4 loses its row while its request is open. The positions in the loop below count
		// within a list that shrinks with each answer: 2, 1, 0, 0 on the waiting artists 1, 2, 3,
		// 4 answers 3, 2, 1 and then 4.
		model.setArtistScheduled (4, false);
		model.RemoveUnscheduled ();

		// Answered out of order; the last one after its artist left.
		for (int pos : { 2, 1, 0, 0 })
			QVERIFY (s.Bio_.Answer (pos));
		QCOMPARE (RowOf (model, 1).data (CheckModel::ArtistImageUrl).toUrl (), QUrl { "file:///pictures/kino.png" });
		// An error still gives the picture the reply holds, an empty one too.
		QCOMPARE (RowOf (model, 2).data (CheckModel::ArtistImageUrl).toUrl (), QUrl { "file:///pictures/broken.png" });
		QCOMPARE (RowOf (model, 3).data (CheckModel::ArtistImageUrl).toUrl (), QUrl {});
		// The late answer must not bring the removed row back.
		QVERIFY (!RowOf (model, 4).isValid ());
		TestSupport::FlushDeletes ();
	}

	void coversReplaceTheDefaultArt ()
	{
		Services s { Services::With { false, true, false } };
		s.AddArtist (1, "Kino", { { "Blood Type", 1988 } });
		// Of two covers the first is to be used. Black Album below is answered with an empty list,
		// and the third release is not answered at all.
		s.Art_.SetCovers ("Star Called Sun", { QUrl { "file:///covers/sun-big.png" }, QUrl { "file:///covers/sun-small.png" } });
		s.Art_.SetCovers ("Black Album", {});

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		model.SetMissingReleases ({ Release ("r1", "Star Called Sun"), Release ("r2", "Black Album"), Release ("r3", "Unanswered") },
				s.Artist (1));
		// One request per release, waiting in the order of the rows.
		QCOMPARE (s.Art_.WaitingCount (), 3);
		QCOMPARE (s.Art_.WaitingAlbum (0).Artist_, QString { "Kino" });
		QCOMPARE (s.Art_.WaitingAlbum (0).Album_, QString { "Star Called Sun" });

		const auto releases = ReleasesOf (model, 1);
		const auto& defaultArt = model.GetDefaultReleaseArt ();
		QCOMPARE (Tests::Column (releases, ReleasesSubmodel::ReleaseArt), (QVariantList { defaultArt, defaultArt, defaultArt }));
		QCOMPARE (Tests::Column (releases, ReleasesSubmodel::ReleaseYear), (QVariantList { 2000, 2000, 2000 }));

		// The replies are children of the provider, so one of them can be watched from here to see
		// when it is deleted.
		QPointer<QObject> first { s.Art_.findChildren<QObject*> ().value (0) };
		// Position 1 is Black Album; answering it first leaves Star Called Sun at position 0. This
		// also shows that a reply reaches its own row whatever the order.
		QVERIFY (s.Art_.Answer (1));
		QVERIFY (s.Art_.Answer (0));
		QCOMPARE (Tests::Column (releases, ReleasesSubmodel::ReleaseArt),
				(QVariantList { QUrl { "file:///covers/sun-big.png" }, defaultArt, defaultArt }));
		// The handler deletes the replies it got.
		QVERIFY (first);
		// The reply is still there right after its handler ran and goes only with the deferred
		// deletions, so it is not destroyed while it is emitting.
		TestSupport::FlushDeletes ();
		QVERIFY (!first);
	}

	void previewOfAnUnknownRelease_data ()
	{
		QTest::addColumn<int> ("artist");
		QTest::addColumn<int> ("index");
		QTest::addColumn<QString> ("warning");

		// Artist 1 has two releases, so -1 and 2 lie just outside the valid indexes 0 and 1.
		QTest::newRow ("negative index") << 1 << -1 << "unknown release for";
		QTest::newRow ("past the end") << 1 << 2 << "unknown release for";
		// The index is valid, but the release there was given no identifier, so it cannot be
		// looked up.
		QTest::newRow ("release without identifier") << 1 << 1 << "unknown release for";
		// Artist 2 has a row but no report, hence even index 0 finds nothing.
		QTest::newRow ("artist never reported") << 2 << 0 << "unknown release for";
		// Artist 3 had a report and then lost its row. The missing row is noticed first, which is
		// why the warning is a different one.
		QTest::newRow ("artist whose row went") << 3 << 0 << "unknown artist ID";
	}

	void previewOfAnUnknownRelease ()
	{
		QFETCH (int, artist);
		QFETCH (int, index);
		QFETCH (QString, warning);

		Services s;
		s.AddArtist (1, "Kino", { { "Blood Type", 1988 } });
		s.AddArtist (2, "Quiet", { { "Alpha", 2000 } });
		s.AddArtist (3, "Gone", { { "Alpha", 2000 } });
		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		model.SetMissingReleases ({ Release ("r1", "Star Called Sun"), Release ({}, "No Identifier") }, s.Artist (1));
		model.SetMissingReleases ({ Release ("g1", "Gone Too") }, s.Artist (3));
		// Done after the report, so that the model had releases for this artist before its row
		// went.
		model.setArtistScheduled (3, false);
		model.RemoveUnscheduled ();

		TestSupport::WarningRecorder warnings;
		model.previewRelease (artist, index);
		QCOMPARE (warnings.Containing (warning).size (), 1);
		QVERIFY (s.Sornel_->Previews_.isEmpty ());
		TestSupport::FlushDeletes ();
	}

	void previewAfterTwoChecksFollowsTheRows ()
	{
		Services s;
		s.AddArtist (1, "Kino", { { "Blood Type", 1988 } });
		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };

		auto twoDiscs = Release ("d2", "Live Both Sides", 1990);
		// Track numbers start again on each disc, so sorting by number alone would mix the discs.
		// The expected lengths 181, 202, 243 follow disc by disc.
		twoDiscs.TrackInfos_ = { { { 1, "Side A One", 181 }, { 2, "Side A Two", 202 } }, { { 1, "Side B One", 243 } } };

		model.SetMissingReleases ({ Release ("a", "First A"), Release ("b", "First B"), Release ("c", "First C") }, s.Artist (1));
		// Shorter than the first report and with other identifiers. If the old list were still
		// used, index 0 would preview First A instead of Second E.
		model.SetMissingReleases ({ Release ("e", "Second E", 1992), twoDiscs }, s.Artist (1));

		const auto releases = ReleasesOf (model, 1);
		QCOMPARE (Names (releases, ReleasesSubmodel::ReleaseName), (QStringList { "Second E", "Live Both Sides" }));
		QCOMPARE (RowOf (model, 1).data (CheckModel::MissingCount).toInt (), 2);

		for (int row = 0; row < releases->rowCount (); ++row)
		{
			// The index is a row of the releases model, and the preview must show the name that
			// stands in that row.
			model.previewRelease (1, row);
			QCOMPARE (s.Sornel_->Previews_.size (), row + 1);
			const auto& preview = s.Sornel_->Previews_.last ();
			QCOMPARE (preview.Artist_, QString { "Kino" });
			QCOMPARE (preview.Release_, Tests::Value (releases, row, ReleasesSubmodel::ReleaseName).toString ());
		}

		const QList<QPair<QString, int>> inDiscOrder { { "Side A One", 181 }, { "Side A Two", 202 }, { "Side B One", 243 } };
		QCOMPARE (s.Sornel_->Previews_.at (1).Tracks_, inDiscOrder);
		// Second E was given no tracks of its own; these two are the ones MakeRelease fills in.
		QCOMPARE (s.Sornel_->Previews_.at (0).Tracks_, (QList<QPair<QString, int>> { { "Second E 1", 101 }, { "Second E 2", 102 } }));
	}

	void heldBackCoversChangeNothing ()
	{
		Services s { Services::With { false, true, false } };
		s.AddArtist (1, "Kino", { { "Blood Type", 1988 } });
		s.AddArtist (2, "Dropped", { { "Alpha", 2000 } });
		// Every release gets a cover, "New C" for instance New-C.png, so a reply that landed in
		// the wrong row would be visible.
		for (const auto& name : { "Old A", "Old B", "New C", "Dropped X" })
			s.Art_.SetCovers (name, { QUrl { "file:///covers/" + QString { name }.replace (' ', '-') + ".png" } });

		CheckModel model { s.Sornel_->Artists_, s.Proxy_, s.Sornel_, nullptr };
		QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::QtTest };
		const auto& defaultArt = model.GetDefaultReleaseArt ();

		model.SetMissingReleases ({ Release ("a", "Old A"), Release ("b", "Old B") }, s.Artist (1));
		// Replaces both rows while their cover requests are still open. The new request joins
		// them, which makes three waiting.
		model.SetMissingReleases ({ Release ("c", "New C") }, s.Artist (1));
		const auto releases = ReleasesOf (model, 1);
		QAbstractItemModelTester releasesTester { releases, QAbstractItemModelTester::FailureReportingMode::QtTest };
		QCOMPARE (s.Art_.WaitingCount (), 3);

		// The replies for the replaced rows.
		QVERIFY (s.Art_.Answer (1));
		QVERIFY (s.Art_.Answer (0));
		// Both old covers have arrived by now. Applied by row number, the one for Old A would have
		// ended up on New C, which must still show the default.
		QCOMPARE (Names (releases, ReleasesSubmodel::ReleaseName), QStringList { "New C" });
		QCOMPARE (Tests::Column (releases, ReleasesSubmodel::ReleaseArt), QVariantList { defaultArt });
		QVERIFY (s.Art_.Answer (0));
		QCOMPARE (Tests::Column (releases, ReleasesSubmodel::ReleaseArt), QVariantList { QUrl { "file:///covers/New-C.png" } });

		// The reply for an artist that a later Start dropped, with its releases model.
		model.SetMissingReleases ({ Release ("x", "Dropped X") }, s.Artist (2));
		QPointer<QAbstractItemModel> dropped { ReleasesOf (model, 2) };
		model.setArtistScheduled (2, false);
		model.RemoveUnscheduled ();
		// Makes sure that the releases model is really destroyed before its cover arrives;
		// otherwise the answer below would meet a live object and prove little.
		TestSupport::FlushDeletes ();
		QVERIFY (!dropped);
		QVERIFY (s.Art_.Answer (0));
		// The answer for the dropped artist leaves the other artist's row and cover alone.
		QCOMPARE (Tests::Column (&model, CheckModel::ArtistId), QVariantList { 1 });
		QCOMPARE (Tests::Column (releases, ReleasesSubmodel::ReleaseArt), QVariantList { QUrl { "file:///covers/New-C.png" } });
		TestSupport::FlushDeletes ();
	}
};

QTEST_MAIN (CheckModelTest)
#include "checkmodeltest.moc"
