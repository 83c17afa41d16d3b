#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Velnor::Cumbrel
{
	struct StorageItem;
}

namespace Velnor::Cumbrel::Brunnel
{
	/** A Dropbox file or folder as its metadata object describes it; the path is its ID. */
	struct BrunnelItem
	{
		QString Path_;
		/** Empty for items in the root. */
		QString ParentPath_;
		QByteArray Revision_;
		QString Name_;
		quint64 FileSize_ = 0;
		bool IsFolder_ = false;
		bool IsDeleted_ = false;
		QString FolderHash_;
		QDateTime ModifiedDate_;
		/** The MIME type with every "/" made "-". */
		QString MimeType_;

		/** Reads a metadata object (a map); absent keys give empty values. */
		static BrunnelItem FromJson (const QVariant& value);
	};

	StorageItem ToStorageItem (const BrunnelItem& item);
}

Q_DECLARE_METATYPE (Velnor::Cumbrel::Brunnel::BrunnelItem)
Q_DECLARE_METATYPE (QList<Velnor::Cumbrel::Brunnel::BrunnelItem>)
