#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QUrl>

namespace Velnor::Cumbrel
{
	/** One entry of a storage listing: a file or a folder of an account.
	 *
	 * IDs are the back-end's own (opaque to the host); an item in the
	 * account's root has an empty parent ID.
	 */
	struct StorageItem
	{
		QByteArray ID_;
		QByteArray ParentID_;
		QString Name_;
		QDateTime ModifyDate_;
		quint64 Size_ = 0;
		/** The content hash, of the kind ISupportFileListings::HashKind () names. */
		QByteArray Hash_;
		/** Where the item's contents can be fetched. */
		QUrl DownloadUrl_;
		/** A link to the item for other people. */
		QUrl ShareUrl_;
		/** Other forms of the item: a MIME type and where to fetch it in that form. */
		QMap<QString, QUrl> ExportLinks_;
		bool Shared_ = false;
		bool IsDirectory_ = false;
		bool IsTrashed_ = false;
		/** The item's revision number where the back-end counts them. */
		int Version_ = 0;
		QString MimeType_;
	};

	/** A change of an account's contents since the host last asked. */
	struct Change
	{
		/** The back-end's ID of the change itself. */
		QByteArray ID_;
		/** The item that changed. */
		QByteArray ItemID_;
		/** Whether the item is gone; Item_ is empty then. */
		bool Deleted_ = false;
		StorageItem Item_;
	};
}

Q_DECLARE_METATYPE (Velnor::Cumbrel::StorageItem)
Q_DECLARE_METATYPE (QList<Velnor::Cumbrel::StorageItem>)
Q_DECLARE_METATYPE (Velnor::Cumbrel::Change)
Q_DECLARE_METATYPE (QList<Velnor::Cumbrel::Change>)
