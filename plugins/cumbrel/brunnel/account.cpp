/*
 * Turns the host's storage calls into DriveManager and UploadManager requests and hands their
 * answers back as signals, so results arrive through signals and not as return values. Listings
 * and new items are converted to StorageItem on the way. The account's state is its name, token,
 * user ID and two flags, which Serialize () and Deserialize () carry to and from a versioned
 * record. The token and the user ID are linked: setting a token while the ID is empty makes the
 * account ask for the ID.
 */
#include "account.h"
#include <QDataStream>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QtDebug>
#include <interfaces/core/irootwindowsmanager.h>
#include <interfaces/cumbrel/storageitem.h>
#include <util/util/signature.h>
#include "drivemanager.h"
#include "uploadmanager.h"

namespace Velnor::Cumbrel::Brunnel
{
	namespace
	{
		constexpr qint8 RecordVersion = 1;
	}

	// The drive manager is given the member Context_, not the parameter, which has been moved from
	// by then. This relies on Context_ being declared before DriveManager_ in the class.
	Account::Account (const QString& name, QObject *parentPlugin, ServiceContext_ptr context)
	: QObject { parentPlugin }
	, ParentPlugin_ { parentPlugin }
	, Context_ { std::move (context) }
	, Name_ { name }
	, DriveManager_ { new DriveManager { this, Context_ } }
	{
		setObjectName (name);
		connect (DriveManager_,
				&DriveManager::gotFiles,
				this,
				&Account::handleFileList);
		connect (DriveManager_,
				&DriveManager::gotSharedFileUrl,
				this,
				&Account::handleSharedFileUrl);
		connect (DriveManager_,
				&DriveManager::gotNewItem,
				this,
				&Account::handleGotNewItem);
		// Signal to signal: nothing is stored here. UserID_ changes only through SetUserID () and
		// Deserialize ().
		connect (DriveManager_,
				&DriveManager::gotUserId,
				this,
				&Account::recordChanged);
	}

	QObject* Account::OwningPlugin () const
	{
		return ParentPlugin_;
	}

	QObject* Account::AsObject ()
	{
		return this;
	}

	int Account::AccountFeatures () const
	{
		return FileListings;
	}

	void Account::UploadFile (const QString& filePath, const QByteArray& parentId, UploadType type, const QByteArray& id)
	{
		// The signals are connected before Start (), so that one emitted during the call still
		// reaches the host.
		const auto relay = new UploadManager { filePath, type, parentId, this, id };
		connect (relay,
				&UploadManager::uploadProgress,
				this,
				&Account::upProgress);
		connect (relay,
				&UploadManager::uploadError,
				this,
				&Account::upError);
		connect (relay,
				&UploadManager::finished,
				this,
				&Account::upFinished);
		connect (relay,
				&UploadManager::uploadStatusChanged,
				this,
				&Account::upStatusChanged);
		relay->Start (type);
	}

	void Account::FetchFile (const QByteArray& id, const QString& filePath, TaskParameters tp, bool open)
	{
		if (id.isEmpty ())
			return;
		// The download itself is left to whoever listens to downloadFile (). With an empty ID or
		// an empty URL nothing is emitted, so the caller gets no sign of it.
		const auto& url = DriveManager_->GenerateDownloadUrl (QString::fromUtf8 (id));
		if (url.isEmpty ())
			return;
		emit downloadFile (url, filePath, tp, open);
	}

	int Account::ListingOps () const
	{
		return Delete | DirectorySupport;
	}

	int Account::HashKind () const
	{
		return static_cast<int> (HashAlgorithm::Revision);
	}

	void Account::RefreshListing ()
	{
		DriveManager_->RefreshListing ({});
	}

	void Account::RefreshChildren (const QByteArray& parentId)
	{
		DriveManager_->RefreshListing (parentId);
	}

	QWidget* Account::GetPreferredWindow () const
	{
		// Null without a context, a proxy or a windows manager; the message boxes then simply have
		// no parent.
		const auto rootWM = Context_ && Context_->Proxy_ ? Context_->Proxy_->GetRootWindowsManager () : nullptr;
		return rootWM ? rootWM->GetPreferredWindow () : nullptr;
	}

	void Account::DeleteItems (const QList<QByteArray>& ids, bool ask)
	{
		if (ids.isEmpty ())
			return;

		// The question comes only when ask is set. Any answer but Ok, closing the box included,
		// leaves all items in place.
		if (ask && QMessageBox::warning (GetPreferredWindow (),
					"Velnor",
					tr ("Are you sure you want to delete all selected items? This action cannot be undone."
						"<br><i>Note: if you delete a directory then all files in it will also be deleted.</i>"),
					QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
			return;

		for (const auto& id : ids)
			DriveManager_->RemoveEntry (id);
	}

	void Account::MoveToTrash (const QList<QByteArray>&)
	{
	}

	void Account::RestoreFromTrash (const QList<QByteArray>&)
	{
	}

	void Account::CopyItems (const QList<QByteArray>& ids, const QByteArray& newParentId)
	{
		for (const auto& id : ids)
			DriveManager_->Copy (id, QString::fromUtf8 (newParentId));
	}

	void Account::MoveItems (const QList<QByteArray>& ids, const QByteArray& newParentId)
	{
		for (const auto& id : ids)
			DriveManager_->Move (id, QString::fromUtf8 (newParentId));
	}

	// Paths under /Public/ get a link built locally and emitted before the call returns. For
	// others the user picks a link type and the answer comes later through handleSharedFileUrl ().
	void Account::RequestUrl (const QByteArray& id)
	{
		if (id.isNull () || !DriveManager_->AcceptPaths ({ QString::fromUtf8 (id) }))
			return;

		const QByteArray publicPrefix = "/Public/";
		if (id.startsWith (publicPrefix))
		{
			// The prefix is 8 bytes long, so with user ID 42 the item /Public/a/b.txt leaves
			// a/b.txt and gives the path /u/42/a/b.txt on the public host.
			const auto& rest = QString::fromUtf8 (id.mid (publicPrefix.size ()));
			// The user ID is the service's, and goes into the path too.
			if (!DriveManager_->AcceptPaths ({ UserID_ }))
				return;
			const auto& host = Context_ ? Context_->PublicHost_ : QUrl {};
			const auto& url = DriveManager::MakeUrl (host, "/u/" + UserID_ + '/' + rest, {});
			emit gotFileUrl (url, id);
			return;
		}

		QMessageBox box { QMessageBox::Question,
				tr ("Share item"),
				tr ("Direct links available only for files in Public folder. What type of link do you want?"),
				QMessageBox::Cancel,
				GetPreferredWindow () };
		box.setDefaultButton (QMessageBox::Cancel);
		const auto share = box.addButton (tr ("DropBox share link"), QMessageBox::YesRole);
		const auto preview = box.addButton (tr ("DropBox preview link"), QMessageBox::AcceptRole);
		box.exec ();

		// Buttons added with a role have no standard button code, so the clicked button is
		// compared by pointer. Cancel matches neither and nothing is requested.
		if (box.clickedButton () == share)
			DriveManager_->ShareEntry (QString::fromUtf8 (id), DriveManager::ShareType::Share);
		else if (box.clickedButton () == preview)
			DriveManager_->ShareEntry (QString::fromUtf8 (id), DriveManager::ShareType::Preview);
	}

	void Account::MakeFolder (const QString& name, const QByteArray& parentId)
	{
		if (!name.isEmpty ())
			DriveManager_->CreateDirectory (name, QString::fromUtf8 (parentId));
	}

	void Account::RenameItem (const QByteArray&, const QString&)
	{
	}

	void Account::RequestChanges ()
	{
	}

	DriveManager* Account::GetDriveManager () const
	{
		return DriveManager_;
	}

	void Account::handleFileList (const QList<BrunnelItem>& items)
	{
		QList<StorageItem> converted;
		for (const auto& item : items)
			converted << ToStorageItem (item);
		emit gotListing (converted);
		// The first item's parent stands for the whole list; an empty list gives an empty ID.
		emit listingUpdated (converted.isEmpty () ? QByteArray {} : converted.first ().ParentID_);
	}

	void Account::handleSharedFileUrl (const QUrl& url, const QDateTime&)
	{
		// The drive manager's signal does not say which item the link is for, so the ID is left
		// empty, unlike for links to public items. The expiry date is dropped.
		emit gotFileUrl (url, {});
	}

	void Account::handleGotNewItem (const BrunnelItem& item)
	{
		const auto& converted = ToStorageItem (item);
		emit gotNewItem (converted, converted.ParentID_);
		emit listingUpdated (converted.ParentID_);
	}

	QByteArray Account::MakeAccountId (const QString& name)
	{
		// An account named work gets Cumbrel.Brunnel_work. The credential store files the token
		// under this ID, so a changed prefix would no longer find tokens already stored, and two
		// accounts of one name would share a token.
		return "Cumbrel.Brunnel_" + name.toUtf8 ();
	}

	QByteArray Account::AccountId () const
	{
		return MakeAccountId (Name_);
	}

	QString Account::AccountName () const
	{
		return Name_;
	}

	QString Account::GetAccessToken () const
	{
		return AccessToken_;
	}

	void Account::SetAccessToken (const QString& token)
	{
		// The token is set before the request, so that it is already in place when the drive
		// manager asks for the user ID.
		AccessToken_ = token;
		if (!token.isEmpty () && UserID_.isEmpty ())
			DriveManager_->RequestUserId ();
	}

	QString Account::GetUserID () const
	{
		return UserID_;
	}

	void Account::SetUserID (const QString& id)
	{
		UserID_ = id;
	}

	bool Account::IsTrusted () const
	{
		return Trusted_;
	}

	void Account::SetTrusted (bool trusted)
	{
		Trusted_ = trusted;
	}

	bool Account::RecordKeepsToken () const
	{
		return RecordKeepsToken_;
	}

	void Account::SetRecordKeepsToken (bool keeps)
	{
		RecordKeepsToken_ = keeps;
	}

	QByteArray Account::Serialize () const
	{
		QByteArray result;
		QDataStream out { &result, QIODevice::WriteOnly };
		// Deserialize () reads the fields in this same order and with these types; a change to
		// either needs a new RecordVersion.
		out << RecordVersion
				<< Name_
				<< Trusted_
				<< UserID_
				<< (RecordKeepsToken_ ? AccessToken_ : QString {});
		return result;
	}

	Account_ptr Account::Deserialize (const QByteArray& record, QObject *parentPlugin, ServiceContext_ptr context)
	{
		QDataStream in { record };
		qint8 version = 0;
		in >> version;
		// An empty record leaves the version at 0 and is refused here too.
		if (version != RecordVersion)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown version"
					<< version;
			return {};
		}

		QString name;
		bool trusted = false;
		QString userId;
		QString token;
		in >> name >> trusted >> userId >> token;
		// A stream keeps its first error, so this one check covers all four reads above.
		if (in.status () != QDataStream::Ok)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "the record ends early";
			return {};
		}

		auto account = std::make_shared<Account> (name, parentPlugin, std::move (context));
		account->Trusted_ = trusted;
		account->UserID_ = userId;
		// Must follow the user ID: SetAccessToken () would otherwise find it empty and ask the
		// service for an ID the record already has.
		account->SetAccessToken (token);
		return account;
	}
}
