#pragma once

#include <QHash>
#include <tests/support/core/fakehostplugin.h>

namespace Velnor::Cumbrel
{
	class IStoragePlugin;
}

namespace Velnor::TestSupport
{
	/** The network-storage host: it takes the storage back-ends handed to it (plug-in
	 * class VELNOR_PLUGINCLASS_CUMBREL_STORAGE), asks each for its accounts and follows
	 * their accountAdded and accountRemoved.
	 *
	 * Log_ says what happened, one line each: "listed:<storage>:<names joined by ,>",
	 * "added:<storage>:<name>", "removed:<storage>:<name>", "refused:<object name>" for
	 * a sub-plug-in that is no back-end. The invokable members let a test that sees the
	 * host only through the plug-in manager drive it by name.
	 */
	class FakeStorageHost : public FakeHostPlugin
	{
		Q_OBJECT

		QList<Cumbrel::IStoragePlugin*> Backends_;
		QHash<Cumbrel::IStoragePlugin*, QObjectList> Accounts_;
	public:
		QStringList Log_;

		explicit FakeStorageHost (const QByteArray& id, QObject *parent = nullptr);

		void AddPlugin (QObject *plugin) override;

		/** The back-end of that storage name, or null. */
		Cumbrel::IStoragePlugin* FindBackend (const QString& storage) const;
		/** The accounts of the back-end as the host knows them, in order. */
		QObjectList GetAccounts (const QString& storage) const;
		QObject* FindAccount (const QString& storage, const QString& name) const;

		/** The account's name: IStorageAccount::AccountName (), else its object name. */
		static QString NameOf (QObject *account);

		Q_INVOKABLE QStringList StorageNames () const;
		Q_INVOKABLE QStringList AccountNames (const QString& storage) const;
		Q_INVOKABLE QStringList HostLog () const;
		Q_INVOKABLE bool AddAccount (const QString& storage, const QString& name);
		Q_INVOKABLE bool RemoveAccount (const QString& storage, const QString& name);
	private:
		Cumbrel::IStoragePlugin* BackendOf (QObject *sender) const;
	private slots:
		void handleAccountAdded (QObject *account);
		void handleAccountRemoved (QObject *account);
	};
}
