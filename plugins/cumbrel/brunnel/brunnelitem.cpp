/*
 * Turns a metadata object of the service into a BrunnelItem, and that into the host's StorageItem.
 * Parent and name are not read from the object but cut from its path, which also serves as the ID.
 */
#include "brunnelitem.h"
#include <algorithm>
#include <interfaces/cumbrel/storageitem.h>

namespace Velnor::Cumbrel::Brunnel
{
	namespace
	{
		// A negative, too large or not-a-number size is 0.
		quint64 ToSize (const QVariant& value)
		{
			switch (value.type ())
			{
			case QVariant::Double:
			{
				// The limit is 2^64: converting a double outside the target's range is undefined
				// behaviour, and NaN fails both comparisons.
				const auto number = value.toDouble ();
				return number >= 0 && number < 18446744073709551616.0 ? static_cast<quint64> (number) : 0;
			}
			case QVariant::Int:
			case QVariant::LongLong:
				return std::max<qlonglong> (value.toLongLong (), 0);
			default:
				return value.toULongLong ();
			}
		}
	}

	BrunnelItem BrunnelItem::FromJson (const QVariant& value)
	{
		const auto& map = value.toMap ();

		BrunnelItem item;
		item.FileSize_ = ToSize (map.value ("bytes"));
		item.FolderHash_ = map.value ("hash").toString ();
		item.Revision_ = map.value ("rev").toByteArray ();
		item.Path_ = map.value ("path").toString ();

		// "/Docs/a.txt" has its last slash at 5, giving the parent "/Docs" and the name "a.txt".
		// Without a slash the index is -1 and the whole path is the name; "/" gives an empty name.
		const auto lastSlash = item.Path_.lastIndexOf ('/');
		const auto& parent = lastSlash < 0 ? QString {} : item.Path_.left (lastSlash);
		item.ParentPath_ = parent == "/" ? QString {} : parent;

		item.IsDeleted_ = map.value ("is_deleted").toBool ();
		item.IsFolder_ = map.value ("is_dir").toBool ();
		item.ModifiedDate_ = QDateTime::fromString (map.value ("modified").toString (), Qt::ISODate);
		item.Name_ = item.Path_.mid (lastSlash + 1);
		item.MimeType_ = map.value ("mime_type").toString ().replace ('/', '-');
		return item;
	}

	StorageItem ToStorageItem (const BrunnelItem& item)
	{
		StorageItem result;
		result.ID_ = item.Path_.toUtf8 ();
		result.ParentID_ = item.ParentPath_.toUtf8 ();
		result.Name_ = item.Name_;
		result.ModifyDate_ = item.ModifiedDate_;
		result.Size_ = item.FileSize_;
		result.Hash_ = item.Revision_;
		result.IsDirectory_ = item.IsFolder_;
		result.IsTrashed_ = item.IsDeleted_;
		result.MimeType_ = item.MimeType_;
		return result;
	}
}
