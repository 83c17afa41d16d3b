/*
 * Acts as a test host that takes storage plug-ins, keeps a list of accounts for each back-end and
 * turns their signals into records a test can read. AddPlugin connects to a back-end first and
 * then takes the accounts it already has; later changes arrive through the accountAdded and
 * accountRemoved handlers. Follow ties an account's own signals to slots that hand a name and
 * arguments to Record, which appends them to Signals_. AddAccount and RemoveAccount only ask the
 * back-end, so the lists here change when it answers with a signal.
 */
#include "fakestoragehost.h"
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/cumbrel/isupportfilelistings.h>
#include <interfaces/cumbrel/istorageaccount.h>
#include <interfaces/cumbrel/istorageplugin.h>

namespace Velnor::TestSupport
{
	FakeStorageHost::FakeStorageHost (const QByteArray& id, QObject *parent)
	: FakeHostPlugin { id, {}, {}, parent }
	{
		// Expects_ is inherited, so it is set in the body: an initialiser list can name only bases
		// and the class's own members.
		Expects_ = { VELNOR_PLUGINCLASS_CUMBREL_STORAGE };
	}

	void FakeStorageHost::AddPlugin (QObject *plugin)
	{
		FakeHostPlugin::AddPlugin (plugin);

		const auto backend = qobject_cast<Cumbrel::IStoragePlugin*> (plugin);
		if (!backend)
		{
			// Without the interface there is no StorageName () to ask, so the object name
			// identifies the plug-in in the log.
			Log_ << "refused:" + plugin->objectName ();
			return;
		}

		Backends_ << backend;
		const auto object = backend->AsObject ();
		// AsObject () yields a plain QObject, whose static type has no such signals, hence the
		// string-based connections. The compiler does not check them: a signature that does not
		// match shows only as a warning at run time.
		connect (object,
				SIGNAL (accountAdded (QObject*)),
				this,
				SLOT (handleAccountAdded (QObject*)));
		connect (object,
				SIGNAL (accountRemoved (QObject*)),
				this,
				SLOT (handleAccountRemoved (QObject*)));

		// Accounts announced before the hand-off.
		auto& accounts = Accounts_ [backend];
		accounts = backend->ListStorageAccounts ();
		for (const auto account : accounts)
			Follow (account);
		QStringList names;
		for (const auto account : accounts)
			names << NameOf (account);
		// A storage "Box" with the accounts a and b logs "listed:Box:a,b"; without accounts it
		// logs "listed:Box:".
		Log_ << "listed:" + backend->StorageName () + ":" + names.join (',');
	}

	Cumbrel::IStoragePlugin* FakeStorageHost::FindBackend (const QString& storage) const
	{
		for (const auto backend : Backends_)
			if (backend->StorageName () == storage)
				return backend;
		return nullptr;
	}

	QObjectList FakeStorageHost::GetAccounts (const QString& storage) const
	{
		// For an unknown storage FindBackend returns null, a key that is never put into Accounts_,
		// so value () gives an empty list.
		return Accounts_.value (FindBackend (storage));
	}

	QObject* FakeStorageHost::FindAccount (const QString& storage, const QString& name) const
	{
		for (const auto account : GetAccounts (storage))
			if (NameOf (account) == name)
				return account;
		return nullptr;
	}

	QString FakeStorageHost::NameOf (QObject *account)
	{
		if (const auto storageAccount = qobject_cast<Cumbrel::IStorageAccount*> (account))
			return storageAccount->AccountName ();
		// A null account fails the cast above as well and ends up here with an empty name.
		return account ? account->objectName () : QString {};
	}

	QStringList FakeStorageHost::StorageNames () const
	{
		QStringList result;
		for (const auto backend : Backends_)
			result << backend->StorageName ();
		return result;
	}

	QStringList FakeStorageHost::AccountNames (const QString& storage) const
	{
		QStringList result;
		for (const auto account : GetAccounts (storage))
			result << NameOf (account);
		return result;
	}

	QStringList FakeStorageHost::HostLog () const
	{
		return Log_;
	}

	// True means that the back-end was found and asked, not that the account exists: it is listed
	// once accountAdded arrives.
	bool FakeStorageHost::AddAccount (const QString& storage, const QString& name)
	{
		const auto backend = FindBackend (storage);
		if (!backend)
			return false;
		backend->AddStorageAccount (name);
		return true;
	}

	bool FakeStorageHost::RemoveAccount (const QString& storage, const QString& name)
	{
		const auto backend = FindBackend (storage);
		// If several accounts share the name, this finds the first in the list, so one call asks
		// for the removal of one account.
		const auto account = FindAccount (storage, name);
		if (!backend || !account)
			return false;
		backend->RemoveStorageAccount (account);
		return true;
	}

	Cumbrel::IStoragePlugin* FakeStorageHost::BackendOf (QObject *sender) const
	{
		// The sender is a QObject while Backends_ holds interface pointers, so the two are
		// compared through AsObject ().
		for (const auto backend : Backends_)
			if (backend->AsObject () == sender)
				return backend;
		return nullptr;
	}

	void FakeStorageHost::handleAccountAdded (QObject *account)
	{
		const auto backend = BackendOf (sender ());
		if (!backend)
			return;
		Accounts_ [backend] << account;
		Follow (account);
		Log_ << "added:" + backend->StorageName () + ":" + NameOf (account);
	}

	void FakeStorageHost::handleAccountRemoved (QObject *account)
	{
		const auto backend = BackendOf (sender ());
		if (!backend)
			return;
		Accounts_ [backend].removeAll (account);
		// The name is read from the object itself, so the account must still be alive while
		// accountRemoved is delivered.
		Log_ << "removed:" + backend->StorageName () + ":" + NameOf (account);
	}
}

namespace Velnor::TestSupport
{
	// The two interfaces are tested independently, so an account with only one of them gets just
	// that set of connections. Call this once per account: connections are not made unique, and a
	// second call would record each signal twice. Parameter types are written with their full
	// namespace because the strings must match the declared signatures.
	void FakeStorageHost::Follow (QObject *account)
	{
		if (qobject_cast<Cumbrel::IStorageAccount*> (account))
		{
			connect (account, SIGNAL (upStatusChanged (QString, QString)), this, SLOT (handleUpStatusChanged (QString, QString)));
			connect (account, SIGNAL (upProgress (quint64, quint64, QString)), this, SLOT (handleUpProgress (quint64, quint64, QString)));
			connect (account, SIGNAL (upError (QString, QString)), this, SLOT (handleUpError (QString, QString)));
			connect (account, SIGNAL (upFinished (QByteArray, QString)), this, SLOT (handleUpFinished (QByteArray, QString)));
			connect (account, SIGNAL (downloadFile (QUrl, QString, Velnor::TaskParameters, bool)),
					this, SLOT (handleDownloadFile (QUrl, QString, Velnor::TaskParameters, bool)));
		}
		if (qobject_cast<Cumbrel::ISupportFileListings*> (account))
		{
			connect (account, SIGNAL (gotListing (QList<Velnor::Cumbrel::StorageItem>)),
					this, SLOT (handleGotListing (QList<Velnor::Cumbrel::StorageItem>)));
			connect (account, SIGNAL (listingUpdated (QByteArray)), this, SLOT (handleListingUpdated (QByteArray)));
			connect (account, SIGNAL (gotFileUrl (QUrl, QByteArray)), this, SLOT (handleGotFileUrl (QUrl, QByteArray)));
			connect (account, SIGNAL (gotNewItem (Velnor::Cumbrel::StorageItem, QByteArray)),
					this, SLOT (handleGotNewItem (Velnor::Cumbrel::StorageItem, QByteArray)));
		}
	}

	QList<FakeStorageHost::Signal> FakeStorageHost::SignalsNamed (const QByteArray& name) const
	{
		QList<Signal> result;
		for (const auto& signal : Signals_)
			if (signal.Name_ == name)
				result << signal;
		return result;
	}

	void FakeStorageHost::Record (const QByteArray& name, const QVariantList& args)
	{
		// sender () is valid only while a slot runs in answer to a signal, so Record has to be
		// called directly from the slots.
		Signals_.append ({ sender (), name, args });
	}

	void FakeStorageHost::handleUpStatusChanged (const QString& status, const QString& filePath)
	{
		Record ("upStatusChanged", { status, filePath });
	}

	void FakeStorageHost::handleUpProgress (quint64 done, quint64 total, const QString& filePath)
	{
		Record ("upProgress", { done, total, filePath });
	}

	void FakeStorageHost::handleUpError (const QString& error, const QString& filePath)
	{
		Record ("upError", { error, filePath });
	}

	void FakeStorageHost::handleUpFinished (const QByteArray& id, const QString& filePath)
	{
		Record ("upFinished", { id, filePath });
	}

	void FakeStorageHost::handleDownloadFile (const QUrl& url, const QString& filePath, Velnor::TaskParameters tp, bool open)
	{
		// The request is recorded before anything else, so it appears in Signals_ even if there is
		// no network manager or the download fails. The open flag is only recorded.
		Record ("downloadFile", { url, filePath, static_cast<int> (tp), open });
		const auto nam = Proxy_ ? Proxy_->GetNetworkAccessManager () : nullptr;
		if (!nam)
			return;
		const auto reply = nam->get (QNetworkRequest { url });
		connect (reply,
				&QNetworkReply::finished,
				this,
				[this, reply, filePath]
				{
					reply->deleteLater ();
					QFile file { filePath };
					// The error is tested first, so a failed download neither creates the file nor
					// truncates one already there, and Downloaded_ does not grow.
					if (reply->error () == QNetworkReply::NoError && file.open (QIODevice::WriteOnly))
					{
						file.write (reply->readAll ());
						Downloaded_ << filePath;
					}
				});
	}

	void FakeStorageHost::handleGotListing (const QList<Velnor::Cumbrel::StorageItem>& items)
	{
		QVariantList ids;
		for (const auto& item : items)
			ids << item.ID_;
		// Argument 0 holds just the IDs, for easy comparison; argument 1 holds the complete items.
		Record ("gotListing", { ids, QVariant::fromValue (items) });
	}

	void FakeStorageHost::handleListingUpdated (const QByteArray& parentId)
	{
		Record ("listingUpdated", { parentId });
	}

	void FakeStorageHost::handleGotFileUrl (const QUrl& url, const QByteArray& id)
	{
		Record ("gotFileUrl", { url, id });
	}

	void FakeStorageHost::handleGotNewItem (const Velnor::Cumbrel::StorageItem& item, const QByteArray& parentId)
	{
		// Three arguments are stored for a signal with two: the item's ID, the parent's ID, then
		// the complete item.
		Record ("gotNewItem", { item.ID_, parentId, QVariant::fromValue (item) });
	}
}
