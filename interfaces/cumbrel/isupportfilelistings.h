#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include "storageitem.h"

namespace Velnor::Cumbrel
{
	/** What the listing operations of an account can do. */
	enum ListingOp
	{
		NoListingOps = 0x00,
		Delete = 0x01,
		TrashSupporting = 0x02,
		DirectorySupport = 0x04
	};

	/** What StorageItem::Hash_ holds. */
	enum class HashAlgorithm
	{
		Md5 = 0,
		/** The service's revision of the item. */
		Revision = 1
	};

	/** Listings and file operations of an account (see IStorageAccount).
	 *
	 * Operations answer with the signals: listings and new items, changed
	 * folders, links. Operations the account's ListingOps () lacks do nothing.
	 */
	class ISupportFileListings
	{
	public:
		virtual ~ISupportFileListings () {}

		/** ListingOp flags. */
		virtual int ListingOps () const = 0;
		/** A HashAlgorithm value. */
		virtual int HashKind () const = 0;

		/** Lists the account's root. */
		virtual void RefreshListing () = 0;
		virtual void RefreshChildren (const QByteArray& parentId) = 0;

		/** Deletes the items, asking the user first when ask is set. */
		virtual void DeleteItems (const QList<QByteArray>& ids, bool ask) = 0;
		/** With TrashSupporting. */
		virtual void MoveToTrash (const QList<QByteArray>& ids) = 0;
		virtual void RestoreFromTrash (const QList<QByteArray>& ids) = 0;

		virtual void CopyItems (const QList<QByteArray>& ids, const QByteArray& newParentId) = 0;
		virtual void MoveItems (const QList<QByteArray>& ids, const QByteArray& newParentId) = 0;

		/** Asks for a link to the item; answered with gotFileUrl (). */
		virtual void RequestUrl (const QByteArray& id) = 0;
		/** With DirectorySupport. */
		virtual void MakeFolder (const QString& name, const QByteArray& parentId) = 0;

		virtual void RenameItem (const QByteArray& id, const QString& newName) = 0;
		/** Asks for the changes since the last call; answered with gotChanges (). */
		virtual void RequestChanges () = 0;
	protected:
		virtual void gotListing (const QList<StorageItem>& items) = 0;
		virtual void listingUpdated (const QByteArray& parentId) = 0;
		virtual void gotFileUrl (const QUrl& url, const QByteArray& id) = 0;
		virtual void gotChanges (const QList<Change>& changes) = 0;
		virtual void gotNewItem (const StorageItem& item, const QByteArray& parentId) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Cumbrel::ISupportFileListings, VELNOR_IID_CUMBREL_ISUPPORTFILELISTINGS)
