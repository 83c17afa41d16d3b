#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace Velnor::Media
{
	/** A track as the media player hands it to media plug-ins. */
	struct TrackInfo
	{
		QString Artist_;
		QString Album_;
		QString Title_;
		QStringList Genres_;
		/** Seconds; 0 when unknown. */
		int Length_ = 0;
		int Year_ = 0;
		/** 0 when there is none. */
		int TrackNumber_ = 0;
		QVariantMap Other_;
	};

	/** One track of a release known to a discography provider. */
	struct ReleaseTrackInfo
	{
		int Number_ = 0;
		QString Name_;
		/** Seconds. */
		int Length_ = 0;
	};

	/** One release known to a discography provider. */
	struct ReleaseInfo
	{
		/** The provider's identifier; an empty one marks an empty record. */
		QString ID_;
		QString Name_;
		int Year_ = 0;

		enum Type
		{
			Album,
			EP,
			Single,
			Compilation,
			Live,
			Soundtrack,
			Other
		} Type_ = Album;

		/** The tracks, medium by medium. */
		QList<QList<ReleaseTrackInfo>> TrackInfos_;
	};

	/** An album as album-art providers are asked for it. */
	struct AlbumInfo
	{
		QString Artist_;
		QString Album_;
	};

	/** What a biography service knows of an artist. */
	struct ArtistInfo
	{
		QString Name_;
		QString ShortDesc_;
		QString FullDesc_;

		QUrl Image_;
		/** The artist's picture at its largest. */
		QUrl LargeImage_;
		QUrl Page_;

		QStringList Tags_;
	};

	/** An artist's biography: the artist's information and further pictures. */
	struct ArtistBio
	{
		ArtistInfo BasicInfo_;
		QList<QUrl> OtherImages_;
	};
}

Q_DECLARE_METATYPE (Velnor::Media::ReleaseInfo)
Q_DECLARE_METATYPE (Velnor::Media::AlbumInfo)
