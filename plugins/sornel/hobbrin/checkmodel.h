#pragma once

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStandardItemModel>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/media/audiostructs.h>
#include <interfaces/sornel/collection.h>
#include <interfaces/sornel/isornelproxy.h>
#include <util/qml/rolenamesmixin.h>

namespace Velnor::Media
{
	class IAlbumArtProvider;
	class IArtistBioFetcher;
}

namespace Velnor::SORNEL::Hobbrin
{
	/** The missing releases of one artist, one row each, for the view. */
	class ReleasesSubmodel : public Util::RoleNamesMixin<QStandardItemModel>
	{
		Q_OBJECT
	public:
		enum Role
		{
			ReleaseName = Qt::UserRole + 1,
			ReleaseYear,
			ReleaseArt
		};

		explicit ReleasesSubmodel (QObject *parent);
	};

	/** The collection's artists worth checking, whether each is scheduled for the next
	 * check, and the releases the last check found missing.
	 */
	class CheckModel : public Util::RoleNamesMixin<QStandardItemModel>
	{
		Q_OBJECT

		QHash<int, QStandardItem*> Artist2Item_;
		QHash<int, ReleasesSubmodel*> Artist2Submodel_;
		QSet<int> Scheduled_;
		QMap<int, QList<Media::ReleaseInfo>> Missing_;
		const Collection::Artists_t AllArtists_;
		const ISornelProxy_ptr SornelProxy_;

		QString DefaultReleaseArt_;
		QString DefaultArtistImage_;

		Media::IAlbumArtProvider *AlbumArtProvider_ = nullptr;
		Media::IArtistBioFetcher *BioFetcher_ = nullptr;
	public:
		enum Role
		{
			ArtistId = Qt::UserRole + 1,
			ArtistName,
			Scheduled,
			IsChecked,
			ArtistImageUrl,
			Releases,
			MissingCount,
			PresentCount
		};

		CheckModel (const Collection::Artists_t& artists, const ICoreProxy_ptr& proxy,
				const ISornelProxy_ptr& sornelProxy, QObject *parent);

		/** The scheduled artists, in the collection's order. */
		Collection::Artists_t GetScheduledArtists () const;

		/** Drops the rows of the artists not scheduled. */
		void RemoveUnscheduled ();

		/** Shows the releases as the artist's missing ones, in place of those of an
		 * earlier report.
		 */
		void SetMissingReleases (const QList<Media::ReleaseInfo>& releases, const Collection::Artist& artist);

		QString GetDefaultReleaseArt () const;
		QString GetDefaultArtistImage () const;
	public slots:
		void selectAll ();
		void selectNone ();
		void setArtistScheduled (int artistId, bool scheduled);
		void previewRelease (int artistId, int releaseIdx);
	private:
		void RequestArtistImage (int artistId, const QString& name);
		void RequestCover (ReleasesSubmodel *submodel, QStandardItem *item,
				const QString& artist, const QString& release);
	};
}
