#pragma once

#include <memory>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace Velnor
{
	namespace Util
	{
		class ICredentialStore;
	}

	/** The core's store of site credentials.
	 */
	class StorageBackend : public QObject
	{
		Q_OBJECT
	public:
		using QObject::QObject;

		/** Creates what the store needs before first use; once. GetAuth and SetAuth call it
		 * when nothing did before them.
		 */
		virtual void Prepare () = 0;

		/** Fills login and password stored for the realm; leaves them as they
		 * are when there is nothing stored.
		 */
		virtual void GetAuth (const QString& realm, QString& login, QString& password) = 0;

		/** Stores login and password for the realm, replacing what was stored.
		 *
		 * @return false if anything could not be saved (logged).
		 */
		virtual bool SetAuth (const QString& realm, const QString& login, const QString& password) = 0;
	};

	/** The SQLite store: logins in the database, passwords in the credential
	 * store.
	 */
	class SQLStorageBackend : public StorageBackend
	{
		Q_OBJECT

		const std::shared_ptr<Util::ICredentialStore> Credentials_;
		const QString DbPath_;
		QSqlDatabase DB_;
		QSqlQuery AuthGetter_;
		QSqlQuery AuthInserter_;
		QSqlQuery AuthUpdater_;
		bool Prepared_ = false;
	public:
		/** Creates the database file when missing; Prepare opens it and makes its table.
		 */
		SQLStorageBackend (std::shared_ptr<Util::ICredentialStore> credentials,
				const QString& dbPath,
				QObject *parent = nullptr);
		~SQLStorageBackend () override;

		void Prepare () override;
		void GetAuth (const QString& realm, QString& login, QString& password) override;
		bool SetAuth (const QString& realm, const QString& login, const QString& password) override;

		/** The credential store's key of the realm.
		 */
		static QString GetCredentialKey (const QString& realm);
	private:
		void MoveClearTextPasswords ();
	};
}
