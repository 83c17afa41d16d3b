#pragma once

#include <memory>
#include <QList>
#include <QMetaType>
#include <QString>

namespace Velnor::Collection
{
	/** An album of the media player's local collection. */
	struct Album
	{
		int ID_ = 0;
		QString Name_;
		int Year_ = 0;
		/** Where the album's cover lies, if the collection knows it. */
		QString CoverPath_;
	};

	using Album_ptr = std::shared_ptr<Album>;

	/** An artist of the local collection; the identifier is unique within it. */
	struct Artist
	{
		int ID_ = 0;
		QString Name_;
		QList<Album_ptr> Albums_;
	};

	using Artists_t = QList<Artist>;
}

Q_DECLARE_METATYPE (Velnor::Collection::Artist)
Q_DECLARE_METATYPE (Velnor::Collection::Artists_t)
