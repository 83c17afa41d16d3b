/*
 * Keeps one login per realm in an SQLite table and its password in the credential store, under a
 * key made from the realm. The constructor makes the file; the connection, the table and the three
 * prepared queries wait for Prepare (), which GetAuth () and SetAuth () call first. Prepare ()
 * ends by moving passwords still found in the table to the credential store. Reading therefore
 * asks the credential store first and uses the column only when that read fails.
 */
#include "storage/storagebackend.h"
#include <util/util/signature.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QtDebug>
#include <util/db/credentialstore.h>
#include <util/db/dblock.h>

namespace Velnor
{
	namespace
	{
		const QString ConnectionName { "CoreConnection" };

		bool RunStatement (const QSqlDatabase& db, const QString& text)
		{
			QSqlQuery query { db };
			if (query.exec (text))
				return true;
			Util::DBLock::DumpError (query);
			return false;
		}
	}

	SQLStorageBackend::SQLStorageBackend (std::shared_ptr<Util::ICredentialStore> credentials,
			const QString& dbPath,
			QObject *parent)
	: StorageBackend { parent }
	, Credentials_ { std::move (credentials) }
	, DbPath_ { dbPath }
	{
		QDir {}.mkpath (QFileInfo { dbPath }.absolutePath ());

		// The logins' realms and user names are the user's own; SQLite gives its journal
		// the mode of the database.
		const auto& encoded = QFile::encodeName (dbPath);
		// The mode passed to open () counts only for a file it creates, so fchmod () also narrows
		// a database that was already there. With O_NOFOLLOW the open fails if the last part of
		// the path is a symbolic link, and no mode is changed.
		const auto fd = ::open (encoded.constData (), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
		if (fd != -1)
		{
			::fchmod (fd, 0600);
			::close (fd);
		}
	}

	SQLStorageBackend::~SQLStorageBackend ()
	{
		if (!Prepared_)
			return;

		// The queries and DB_ each hold on to the connection. They must let go of it before
		// removeDatabase (), or Qt warns that the connection is still in use.
		AuthGetter_ = QSqlQuery {};
		AuthInserter_ = QSqlQuery {};
		AuthUpdater_ = QSqlQuery {};
		DB_.close ();
		DB_ = QSqlDatabase {};
		QSqlDatabase::removeDatabase (ConnectionName);
	}

	void SQLStorageBackend::Prepare ()
	{
		if (Prepared_)
			return;
		Prepared_ = true;

		// The connection too waits for the first use: it loads the SQL driver plug-in.
		DB_ = QSqlDatabase::addDatabase ("QSQLITE", ConnectionName);
		DB_.setDatabaseName (DbPath_);
		if (!DB_.open ())
			Util::DBLock::DumpError (DB_.lastError ());

		// The table and its index in one commit: one durable write on a first start, and
		// never a table without its index.
		if (!DB_.tables ().contains ("sitesAuth"))
		{
			if (!DB_.transaction ())
				Util::DBLock::DumpError (DB_.lastError ());
			else if (RunStatement (DB_, "CREATE TABLE sitesAuth (realm TEXT PRIMARY KEY, login TEXT, password TEXT);") &&
					RunStatement (DB_, "CREATE UNIQUE INDEX sitesAuth_realm ON sitesAuth (realm);"))
			{
				if (DB_.commit ())
					qDebug () << VELNOR_FUNC_INFO << "created the table of logins";
				else
					Util::DBLock::DumpError (DB_.lastError ());
			}
			else
				DB_.rollback ();
		}

		// These stay outside the transaction above, because SQLite does not change the journal
		// mode or the synchronous level within one.
		RunStatement (DB_, "PRAGMA journal_mode = TRUNCATE;");
		RunStatement (DB_, "PRAGMA synchronous = OFF;");
		RunStatement (DB_, "PRAGMA temp_store = MEMORY;");

		// Prepared only now, because SQLite looks up the table when it compiles a statement, and
		// on a first start the table has just been made.
		AuthGetter_ = QSqlQuery { DB_ };
		AuthGetter_.prepare ("SELECT login, password FROM sitesAuth WHERE realm = :realm;");
		AuthInserter_ = QSqlQuery { DB_ };
		AuthInserter_.prepare ("INSERT INTO sitesAuth (realm, login, password) VALUES (:realm, :login, :password);");
		AuthUpdater_ = QSqlQuery { DB_ };
		AuthUpdater_.prepare ("UPDATE sitesAuth SET login = :login, password = :password WHERE realm = :realm;");

		MoveClearTextPasswords ();
	}

	QString SQLStorageBackend::GetCredentialKey (const QString& realm)
	{
		// The realm "forum" gives "sitesAuth/forum". Changing this form would leave passwords
		// stored earlier under keys that are no longer looked up.
		return "sitesAuth/" + realm;
	}

	void SQLStorageBackend::MoveClearTextPasswords ()
	{
		QSqlQuery select { DB_ };
		if (!select.exec ("SELECT realm, password FROM sitesAuth WHERE password <> '';"))
		{
			Util::DBLock::DumpError (select);
			return;
		}

		// All rows are copied and the select is finished before the loop, so that no read is open
		// on the table while its rows are updated.
		QList<QPair<QString, QString>> legacy;
		while (select.next ())
			legacy.append ({ select.value (0).toString (), select.value (1).toString () });
		select.finish ();

		for (const auto& [realm, password] : legacy)
		{
			// The clear text stays until the store has the password.
			const auto& result = Credentials_->Write (GetCredentialKey (realm), password);
			if (!result.IsOk ())
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "cannot move a stored password to the credential store:"
						<< result.Error_;
				// The remaining rows keep their password in the column, where GetAuth () still
				// finds it; the next Prepare () of a new backend selects them again.
				return;
			}

			QSqlQuery blank { DB_ };
			blank.prepare ("UPDATE sitesAuth SET password = '' WHERE realm = :realm;");
			blank.bindValue (":realm", realm);
			if (!blank.exec ())
				Util::DBLock::DumpError (blank);
		}
	}

	void SQLStorageBackend::GetAuth (const QString& realm, QString& login, QString& password)
	{
		Prepare ();
		AuthGetter_.bindValue (":realm", realm);
		if (!AuthGetter_.exec ())
		{
			Util::DBLock::DumpError (AuthGetter_);
			return;
		}

		if (AuthGetter_.next ())
		{
			// The login is replaced as soon as a row is found. If neither the credential store nor
			// the column yields a password, the caller's password keeps its value.
			login = AuthGetter_.value (0).toString ();
			const auto& column = AuthGetter_.value (1).toString ();
			const auto& stored = Credentials_->Read (GetCredentialKey (realm));
			if (stored.IsOk ())
				password = stored.Secret_;
			else if (!column.isEmpty ())
				password = column;
		}
		// Resets the statement, so that it does not keep a read lock on the database until the
		// next call.
		AuthGetter_.finish ();
	}

	bool SQLStorageBackend::SetAuth (const QString& realm, const QString& login, const QString& password)
	{
		Prepare ();
		AuthGetter_.bindValue (":realm", realm);
		if (!AuthGetter_.exec ())
		{
			Util::DBLock::DumpError (AuthGetter_);
			return false;
		}
		// The realm is the primary key, so a second insert for it would fail; an existing row has
		// to go through the update.
		const bool exists = AuthGetter_.next ();
		AuthGetter_.finish ();

		auto& query = exists ? AuthUpdater_ : AuthInserter_;
		query.bindValue (":realm", realm);
		query.bindValue (":login", login);
		query.bindValue (":password", QString { "" });
		if (!query.exec ())
		{
			Util::DBLock::DumpError (query);
			return false;
		}
		query.finish ();

		// Only once the row is there, so that a failed row leaves no secret behind.
		const auto& stored = Credentials_->Write (GetCredentialKey (realm), password);
		if (!stored.IsOk ())
			qWarning () << VELNOR_FUNC_INFO
					<< "the password is not saved:"
					<< stored.Error_;
		// False here means that the password was not stored, although the row with the login has
		// already been written.
		return stored.IsOk ();
	}
}
