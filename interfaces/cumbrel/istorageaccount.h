#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include <interfaces/structures.h>

namespace Velnor::Cumbrel
{
	/** What an account offers beyond uploads and downloads. */
	enum AccountFeature
	{
		NoAccountFeatures = 0x00,
		/** The account object is also an ISupportFileListings. */
		FileListings = 0x01
	};

	enum class UploadType
	{
		NewFile = 0,
		ReplaceFile = 1
	};

	/** One account of a storage back-end.
	 *
	 * Item IDs are the back-end's; the upload signals name the local file.
	 * Downloads are performed by the host: FetchFile () answers with
	 * downloadFile (), an address the host fetches into the file.
	 */
	class IStorageAccount
	{
	public:
		virtual ~IStorageAccount () {}

		/** The back-end's plug-in object. */
		virtual QObject* OwningPlugin () const = 0;
		virtual QObject* AsObject () = 0;

		/** Unique among all accounts of all back-ends; stays across runs. */
		virtual QByteArray AccountId () const = 0;
		virtual QString AccountName () const = 0;
		/** AccountFeature flags. */
		virtual int AccountFeatures () const = 0;

		/** Uploads the file into the folder parentId, or over the item id. */
		virtual void UploadFile (const QString& filePath, const QByteArray& parentId,
				UploadType type, const QByteArray& id) = 0;
		/** Asks for the item's contents to be fetched into the file. */
		virtual void FetchFile (const QByteArray& id, const QString& filePath,
				TaskParameters tp, bool open) = 0;
	protected:
		virtual void upStatusChanged (const QString& status, const QString& filePath) = 0;
		virtual void upProgress (quint64 done, quint64 total, const QString& filePath) = 0;
		virtual void upError (const QString& error, const QString& filePath) = 0;
		virtual void upFinished (const QByteArray& id, const QString& filePath) = 0;
		virtual void downloadFile (const QUrl& url, const QString& filePath, TaskParameters tp, bool open) = 0;
	};
}

Q_DECLARE_METATYPE (Velnor::Cumbrel::UploadType)
Q_DECLARE_INTERFACE (Velnor::Cumbrel::IStorageAccount, VELNOR_IID_CUMBREL_ISTORAGEACCOUNT)
