#pragma once

#include <memory>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <interfaces/cumbrel/istorageaccount.h>
#include <interfaces/cumbrel/isupportfilelistings.h>
#include "brunnelitem.h"
#include "servicecontext.h"

namespace Velnor::Cumbrel::Brunnel
{
	class Account;
	class DriveManager;
	using Account_ptr = std::shared_ptr<Account>;

	/** One Dropbox account: its name, token, user ID and whether it was authorised, and
	 * its listings and links for the network-storage host.
	 *
	 * Its record (Serialize ()) is a data stream of a version byte (1), the name,
	 * the trusted flag, the user ID and a token field; the token itself lives in
	 * the credential store under AccountId () and the record's token field is
	 * null, but for a token the store has not taken yet (RecordKeepsToken ()).
	 *
	 * Without a service context (records read for checks) it reaches no service.
	 */
	class Account : public QObject
				  , public IStorageAccount
				  , public ISupportFileListings
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::Cumbrel::IStorageAccount Velnor::Cumbrel::ISupportFileListings)

		QObject * const ParentPlugin_;
		const ServiceContext_ptr Context_;
		const QString Name_;
		QString AccessToken_;
		QString UserID_;
		bool Trusted_ = false;
		bool RecordKeepsToken_ = false;
		DriveManager *DriveManager_;
	public:
		Account (const QString& name, QObject *parentPlugin, ServiceContext_ptr context = {});

		QObject* OwningPlugin () const override;
		QObject* AsObject () override;
		QByteArray AccountId () const override;
		QString AccountName () const override;
		int AccountFeatures () const override;
		void UploadFile (const QString& filePath, const QByteArray& parentId,
				UploadType type, const QByteArray& id) override;
		void FetchFile (const QByteArray& id, const QString& filePath,
				TaskParameters tp, bool open) override;

		int ListingOps () const override;
		int HashKind () const override;
		void RefreshListing () override;
		void RefreshChildren (const QByteArray& parentId) override;
		void DeleteItems (const QList<QByteArray>& ids, bool ask) override;
		void MoveToTrash (const QList<QByteArray>& ids) override;
		void RestoreFromTrash (const QList<QByteArray>& ids) override;
		void CopyItems (const QList<QByteArray>& ids, const QByteArray& newParentId) override;
		void MoveItems (const QList<QByteArray>& ids, const QByteArray& newParentId) override;
		void RequestUrl (const QByteArray& id) override;
		void MakeFolder (const QString& name, const QByteArray& parentId) override;
		void RenameItem (const QByteArray& id, const QString& newName) override;
		void RequestChanges () override;

		QString GetAccessToken () const;
		/** A token for an account without a user ID asks the service for it. */
		void SetAccessToken (const QString& token);
		QString GetUserID () const;
		void SetUserID (const QString& id);
		bool IsTrusted () const;
		void SetTrusted (bool trusted);
		DriveManager* GetDriveManager () const;

		/** Whether the record carries the token, as one written by an older version did,
		 * until the credential store takes it.
		 */
		bool RecordKeepsToken () const;
		void SetRecordKeepsToken (bool keeps);

		QByteArray Serialize () const;
		/** The account of the record, or null (after a warning) for another version
		 * or a record that ends early. The account's token is the record's.
		 */
		static Account_ptr Deserialize (const QByteArray& record, QObject *parentPlugin, ServiceContext_ptr context = {});

		/** The ID of an account of that name. */
		static QByteArray MakeAccountId (const QString& name);
	private:
		QWidget* GetPreferredWindow () const;
	private slots:
		void handleFileList (const QList<Velnor::Cumbrel::Brunnel::BrunnelItem>& items);
		void handleSharedFileUrl (const QUrl& url, const QDateTime& expiredDate);
		void handleGotNewItem (const Velnor::Cumbrel::Brunnel::BrunnelItem& item);
	signals:
		/** The record changed (the user ID was learnt). */
		void recordChanged ();

		void upStatusChanged (const QString& status, const QString& filePath) override;
		void upProgress (quint64 done, quint64 total, const QString& filePath) override;
		void upError (const QString& error, const QString& filePath) override;
		void upFinished (const QByteArray& id, const QString& filePath) override;
		void downloadFile (const QUrl& url, const QString& filePath, Velnor::TaskParameters tp, bool open) override;

		// Types spelt whole: the host connects by the signals' text.
		void gotListing (const QList<Velnor::Cumbrel::StorageItem>& items) override;
		void listingUpdated (const QByteArray& parentId) override;
		void gotFileUrl (const QUrl& url, const QByteArray& id) override;
		void gotChanges (const QList<Velnor::Cumbrel::Change>& changes) override;
		void gotNewItem (const Velnor::Cumbrel::StorageItem& item, const QByteArray& parentId) override;
	};
}
