#include "fakestoragehost.h"
#include <interfaces/cumbrel/istorageaccount.h>
#include <interfaces/cumbrel/istorageplugin.h>

namespace Velnor::TestSupport
{
	FakeStorageHost::FakeStorageHost (const QByteArray& id, QObject *parent)
	: FakeHostPlugin { id, {}, {}, parent }
	{
		Expects_ = { VELNOR_PLUGINCLASS_CUMBREL_STORAGE };
	}

	void FakeStorageHost::AddPlugin (QObject *plugin)
	{
		FakeHostPlugin::AddPlugin (plugin);

		const auto backend = qobject_cast<Cumbrel::IStoragePlugin*> (plugin);
		if (!backend)
		{
			Log_ << "refused:" + plugin->objectName ();
			return;
		}

		Backends_ << backend;
		const auto object = backend->AsObject ();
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
		QStringList names;
		for (const auto account : accounts)
			names << NameOf (account);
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
		const auto account = FindAccount (storage, name);
		if (!backend || !account)
			return false;
		backend->RemoveStorageAccount (account);
		return true;
	}

	Cumbrel::IStoragePlugin* FakeStorageHost::BackendOf (QObject *sender) const
	{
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
		Log_ << "added:" + backend->StorageName () + ":" + NameOf (account);
	}

	void FakeStorageHost::handleAccountRemoved (QObject *account)
	{
		const auto backend = BackendOf (sender ());
		if (!backend)
			return;
		Accounts_ [backend].removeAll (account);
		Log_ << "removed:" + backend->StorageName () + ":" + NameOf (account);
	}
}
