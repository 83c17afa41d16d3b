/*
 * Holds one row for each artist worth checking, with a nested model of its missing releases, and
 * fills in pictures as replies arrive. Rows and submodels are found by artist ID through two
 * hashes, which must lose an entry when its row goes. For a check, RemoveUnscheduled trims the
 * rows, GetScheduledArtists supplies the queue and SetMissingReleases stores the result for an
 * artist. previewRelease later reads that stored result by row number.
 */
#include "checkmodel.h"
#include <QIcon>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QtDebug>
#include <interfaces/core/iiconthememanager.h>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/media/ialbumartprovider.h>
#include <interfaces/media/iartistbiofetcher.h>
#include <util/sll/slotclosure.h>
#include <util/util/signature.h>
#include <util/util/util.h>

namespace Velnor::SORNEL::Hobbrin
{
	// The strings are the names by which QML delegates read the roles, so a change here needs the
	// same change in the QML.
	ReleasesSubmodel::ReleasesSubmodel (QObject *parent)
	: RoleNamesMixin<QStandardItemModel> { parent }
	{
		RoleNames_ [ReleaseName] = "releaseName";
		RoleNames_ [ReleaseYear] = "releaseYear";
		RoleNames_ [ReleaseArt] = "releaseArt";
	}

	namespace
	{
		// The picture is embedded in the string itself, so QML can show it as an image source
		// without a file or an image provider.
		QString IconAsDataUrl (const ICoreProxy_ptr& proxy, const QString& name, int size)
		{
			const auto manager = proxy->GetIconThemeManager ();
			const auto& icon = manager ? manager->GetIcon (name, {}) : QIcon {};
			return Util::GetAsBase64Src (icon.pixmap (QSize { size, size }, QIcon::Normal).toImage ());
		}

		// Leaves out joint names such as "A vs. B" or "A with B"; the test is case-sensitive and
		// needs the spaces. An artist without albums is left out too, since the checker reports
		// missing releases only after it has matched an album.
		bool IsWorthChecking (const Collection::Artist& artist)
		{
			return !artist.Name_.contains (" vs. ") &&
					!artist.Name_.contains (" with ") &&
					!artist.Albums_.isEmpty ();
		}
	}

	// Every row starts as scheduled and unchecked, with the default picture and nothing missing.
	// AllArtists_ keeps the artists left out here as well, so code that walks it must expect IDs
	// without an item.
	CheckModel::CheckModel (const Collection::Artists_t& artists, const ICoreProxy_ptr& proxy,
			const ISornelProxy_ptr& sornelProxy, QObject *parent)
	: RoleNamesMixin<QStandardItemModel> { parent }
	, AllArtists_ { artists }
	, SornelProxy_ { sornelProxy }
	, DefaultReleaseArt_ { IconAsDataUrl (proxy, "media-optical", 260) }
	, DefaultArtistImage_ { IconAsDataUrl (proxy, "view-media-artist", 380) }
	, AlbumArtProvider_ { proxy->GetPluginsManager ()->GetAllOfInterface<Media::IAlbumArtProvider*> ().value (0) }
	, BioFetcher_ { proxy->GetPluginsManager ()->GetAllOfInterface<Media::IArtistBioFetcher*> ().value (0) }
	{
		RoleNames_ [ArtistId] = "artistId";
		RoleNames_ [ArtistName] = "artistName";
		RoleNames_ [Scheduled] = "scheduled";
		RoleNames_ [IsChecked] = "isChecked";
		RoleNames_ [ArtistImageUrl] = "artistImageUrl";
		RoleNames_ [Releases] = "releases";
		RoleNames_ [MissingCount] = "missingCount";
		RoleNames_ [PresentCount] = "presentCount";

		for (const auto& artist : AllArtists_)
		{
			if (!IsWorthChecking (artist))
				continue;

			const auto item = new QStandardItem { artist.Name_ };
			item->setEditable (false);
			item->setData (artist.ID_, ArtistId);
			item->setData (artist.Name_, ArtistName);
			item->setData (true, Scheduled);
			item->setData (false, IsChecked);
			item->setData (DefaultArtistImage_, ArtistImageUrl);
			item->setData (0, MissingCount);
			item->setData (artist.Albums_.size (), PresentCount);

			const auto submodel = new ReleasesSubmodel { this };
			// Stored as a QObject pointer so that QML can take it from the role and use it as the
			// model of a nested view.
			item->setData (QVariant::fromValue<QObject*> (submodel), Releases);

			appendRow (item);
			// The hashes don't own what they point to: the item belongs to this model from
			// appendRow on, and the submodel is its child.
			Artist2Item_ [artist.ID_] = item;
			Artist2Submodel_ [artist.ID_] = submodel;
			Scheduled_ << artist.ID_;

			// Comes after the hashes are filled, because the reply finds its row through
			// Artist2Item_.
			RequestArtistImage (artist.ID_, artist.Name_);
		}
	}

	void CheckModel::RequestArtistImage (int artistId, const QString& name)
	{
		if (!BioFetcher_)
			return;

		const auto pending = BioFetcher_->RequestArtistBio (name, false);
		if (!pending)
			return;

		const auto replyObj = pending->GetQObject ();
		const auto closure = new Util::SlotClosure<Util::DeleteLaterPolicy>
		{
			[this, artistId, pending]
			{
				// Looks the item up anew instead of capturing it: RemoveUnscheduled may have
				// deleted the row while the request was pending, and value () then gives null.
				if (const auto item = Artist2Item_.value (artistId))
					item->setData (pending->GetArtistBio ().BasicInfo_.LargeImage_, ArtistImageUrl);
			},
			replyObj,
			SIGNAL (ready ()),
			this
		};
		connect (replyObj,
				SIGNAL (error ()),
				closure,
				SLOT (run ()));
	}

	Collection::Artists_t CheckModel::GetScheduledArtists () const
	{
		Collection::Artists_t result;
		// Walks the full list because Scheduled_ is a hash set and has no order of its own.
		for (const auto& artist : AllArtists_)
			if (Scheduled_.contains (artist.ID_))
				result << artist;
		return result;
	}

	// Can run before each check: artists whose rows went earlier, or who never had one, have no
	// item in the hash and are skipped. Nothing adds a row again, so an artist dropped here stays
	// out of this model.
	void CheckModel::RemoveUnscheduled ()
	{
		for (const auto& artist : AllArtists_)
		{
			if (Scheduled_.contains (artist.ID_))
				continue;

			// take also clears the hash entry, so that no later call or reply finds the item that
			// removeRow deletes below.
			const auto item = Artist2Item_.take (artist.ID_);
			if (!item)
				continue;

			// The deletion is deferred, so the pointer in the row's Releases role stays valid
			// until the row itself has gone.
			Artist2Submodel_.take (artist.ID_)->deleteLater ();
			removeRow (item->row ());
		}
	}

	void CheckModel::SetMissingReleases (const QList<Media::ReleaseInfo>& releases, const Collection::Artist& artist)
	{
		qDebug () << VELNOR_FUNC_INFO << artist.Name_ << releases.size ();

		const auto item = Artist2Item_.value (artist.ID_);
		if (!item)
		{
			qWarning () << VELNOR_FUNC_INFO << "no item for artist" << artist.Name_;
			return;
		}

		Missing_ [artist.ID_] = releases;

		// The rows follow the stored list, so that a row's index is the index previews take.
		const auto submodel = Artist2Submodel_.value (artist.ID_);
		// Deletes the items of an earlier report, which also makes the persistent indexes held by
		// their pending cover requests invalid.
		submodel->removeRows (0, submodel->rowCount ());
		for (const auto& release : releases)
		{
			const auto releaseItem = new QStandardItem { release.Name_ };
			releaseItem->setEditable (false);
			releaseItem->setData (release.Name_, ReleasesSubmodel::ReleaseName);
			releaseItem->setData (release.Year_, ReleasesSubmodel::ReleaseYear);
			releaseItem->setData (DefaultReleaseArt_, ReleasesSubmodel::ReleaseArt);
			submodel->appendRow (releaseItem);

			RequestCover (submodel, releaseItem, artist.Name_, release.Name_);
		}

		// Set after the rows are in place: a count other than 0 lets the artist through
		// MissingModel, whose view then finds the list of releases complete.
		item->setData (releases.size (), MissingCount);
		item->setData (true, IsChecked);
	}

	// The item must already be in the submodel, since item->index () is invalid before appendRow.
	// Until a cover arrives, or if none does, the row keeps the default picture.
	void CheckModel::RequestCover (ReleasesSubmodel *submodel, QStandardItem *item,
			const QString& artist, const QString& release)
	{
		if (!AlbumArtProvider_)
			return;

		const auto pending = AlbumArtProvider_->RequestAlbumArt ({ artist, release });
		if (!pending)
			return;

		// The row may be replaced by a later report, or go with its model at a later Start,
		// before the reply comes.
		const QPointer<ReleasesSubmodel> model { submodel };
		const QPersistentModelIndex index { item->index () };
		const auto replyObj = pending->GetQObject ();
		new Util::SlotClosure<Util::DeleteLaterPolicy>
		{
			[model, index, pending, replyObj]
			{
				// Placed before the checks, so the reply is freed even when there is no URL or the
				// row has gone.
				replyObj->deleteLater ();

				const auto& url = pending->GetImageUrls ().value (0);
				if (url.isEmpty () || !model || !index.isValid ())
					return;

				model->setData (index, url, ReleasesSubmodel::ReleaseArt);
			},
			replyObj,
			SIGNAL (urlsReady (Velnor::Media::AlbumInfo, QList<QUrl>)),
			this
		};
	}

	QString CheckModel::GetDefaultReleaseArt () const
	{
		return DefaultReleaseArt_;
	}

	QString CheckModel::GetDefaultArtistImage () const
	{
		return DefaultArtistImage_;
	}

	void CheckModel::selectAll ()
	{
		// Artists already scheduled are skipped, which spares the view needless change signals.
		// Those without a row are turned away in setArtistScheduled.
		for (const auto& artist : AllArtists_)
			if (!Scheduled_.contains (artist.ID_))
				setArtistScheduled (artist.ID_, true);
	}

	void CheckModel::selectNone ()
	{
		for (const auto& artist : AllArtists_)
			if (Scheduled_.contains (artist.ID_))
				setArtistScheduled (artist.ID_, false);
	}

	// Keeps the Scheduled role, which the view shows, in step with the Scheduled_ set, which
	// decides whom the next check asks. An ID without a row changes neither, so the set holds no
	// artist that the view can't show.
	void CheckModel::setArtistScheduled (int artistId, bool scheduled)
	{
		const auto item = Artist2Item_.value (artistId);
		if (!item)
			return;

		item->setData (scheduled, Scheduled);
		if (scheduled)
			Scheduled_ << artistId;
		else
			Scheduled_.remove (artistId);
	}

	void CheckModel::previewRelease (int artistId, int releaseIdx)
	{
		// An unknown artist or an index out of range gives a default-made release, whose empty ID_
		// ends the call below. A stored release without an ID is refused in the same way.
		const auto& release = Missing_.value (artistId).value (releaseIdx);
		if (release.ID_.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO << "unknown release for" << artistId << releaseIdx;
			return;
		}

		const auto item = Artist2Item_.value (artistId);
		if (!item)
		{
			qWarning () << VELNOR_FUNC_INFO << "unknown artist ID" << artistId;
			return;
		}

		const auto& artistName = item->data (ArtistName).toString ();
		QList<QPair<QString, int>> tracks;
		// The media are joined into one list in their order: two discs of 10 and 8 tracks give 18
		// entries, with no mark where the second begins.
		for (const auto& medium : release.TrackInfos_)
			for (const auto& track : medium)
				tracks.append ({ track.Name_, track.Length_ });

		SornelProxy_->PreviewRelease (artistName, release.Name_, tracks);
	}
}
