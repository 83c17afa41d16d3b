#pragma once

#include <QHash>
#include <QUrl>
#include <QVariantList>
#include <interfaces/structures.h>
#include <interfaces/cumbrel/storageitem.h>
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
	 *
	 * It follows the signals of every account it knows (both account interfaces) into
	 * Signals_, and performs downloadFile () with the core's network access manager:
	 * the file is written once the download ends (Downloaded_).
	 */
	class FakeStorageHost : public FakeHostPlugin
	{
		Q_OBJECT

		QList<Cumbrel::IStoragePlugin*> Backends_;
		QHash<Cumbrel::IStoragePlugin*, QObjectList> Accounts_;
	public:
		struct Signal
		{
			QObject *Account_;
			QByteArray Name_;
			QVariantList Args_;
		};

		QStringList Log_;
		QList<Signal> Signals_;
		QStringList Downloaded_;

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
		/** The signals of that name, in order. */
		QList<Signal> SignalsNamed (const QByteArray& name) const;
	private:
		Cumbrel::IStoragePlugin* BackendOf (QObject *sender) const;
		void Follow (QObject *account);
		void Record (const QByteArray& name, const QVariantList& args);
	private slots:
		void handleAccountAdded (QObject *account);
		void handleAccountRemoved (QObject *account);

		void handleUpStatusChanged (const QString& status, const QString& filePath);
		void handleUpProgress (quint64 done, quint64 total, const QString& filePath);
		void handleUpError (const QString& error, const QString& filePath);
		void handleUpFinished (const QByteArray& id, const QString& filePath);
		void handleDownloadFile (const QUrl& url, const QString& filePath, Velnor::TaskParameters tp, bool open);
		void handleGotListing (const QList<Velnor::Cumbrel::StorageItem>& items);
		void handleListingUpdated (const QByteArray& parentId);
		void handleGotFileUrl (const QUrl& url, const QByteArray& id);
		void handleGotNewItem (const Velnor::Cumbrel::StorageItem& item, const QByteArray& parentId);
	};
}
