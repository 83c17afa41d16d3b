/*
 * Checks how SQLStorageBackend splits a login: realm and user name go to the sitesAuth table of an
 * SQLite file, the password to a credential store. Each test starts with the directory removed and
 * an empty in-memory store. Backends made one after another in a test share both, which plays the
 * part of repeated program starts. The helpers read and change the file through a connection of
 * their own, so that the checks do not depend on the backend's own reading.
 */
#include <memory>
#include <sys/stat.h>
#include <QtTest>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <storage/storagebackend.h>
#include <tests/support/memorycredentialstore.h>

namespace Velnor
{
	namespace
	{
		QString DbPath ()
		{
			return QDir::homePath () + "/.velnor/core/core.db";
		}

		// Reads the row through a connection of its own.
		QPair<QString, QString> ReadRow (const QString& realm)
		{
			// The inner block matters: the database handle and the query must be gone before
			// removeDatabase, or Qt warns that the connection is still in use.
			QPair<QString, QString> row;
			{
				auto db = QSqlDatabase::addDatabase ("QSQLITE", "Inspector");
				db.setDatabaseName (DbPath ());
				if (!db.open ())
					return { "<no db>", {} };
				QSqlQuery query { db };
				query.prepare ("SELECT login, password FROM sitesAuth WHERE realm = :realm;");
				query.bindValue (":realm", realm);
				query.exec ();
				// A missing row gets a marker as its login, to keep it apart from a row whose
				// fields are empty.
				if (query.next ())
					row = { query.value (0).toString (), query.value (1).toString () };
				else
					row = { "<no row>", {} };
			}
			QSqlDatabase::removeDatabase ("Inspector");
			return row;
		}

		// An empty list can also mean that the database did not open.
		QStringList Tables ()
		{
			QStringList tables;
			{
				auto db = QSqlDatabase::addDatabase ("QSQLITE", "Inspector");
				db.setDatabaseName (DbPath ());
				if (db.open ())
					tables = db.tables ();
			}
			QSqlDatabase::removeDatabase ("Inspector");
			return tables;
		}

		void RunOnDb (const QString& text)
		{
			{
				auto db = QSqlDatabase::addDatabase ("QSQLITE", "Inspector");
				db.setDatabaseName (DbPath ());
				QVERIFY (db.open ());
				QSqlQuery query { db };
				QVERIFY (query.exec (text));
			}
			QSqlDatabase::removeDatabase ("Inspector");
		}
	}

	class StorageBackendTest : public QObject
	{
		Q_OBJECT

		std::shared_ptr<TestSupport::MemoryCredentialStore> Store_;

		// Prepare is called apart from construction, since the constructor alone leaves an empty
		// file. Store_ is shared, so the secrets outlive the backend.
		std::unique_ptr<SQLStorageBackend> MakeBackend ()
		{
			auto backend = std::make_unique<SQLStorageBackend> (Store_, DbPath ());
			backend->Prepare ();
			return backend;
		}
	private slots:
		void init ()
		{
			// Takes the whole directory away, so the constructor has to create the path as well as
			// the file.
			QDir { QDir::homePath () + "/.velnor" }.removeRecursively ();
			Store_ = std::make_shared<TestSupport::MemoryCredentialStore> ();
		}

		void createsDatabase ()
		{
			// The result is dropped, so this backend is gone before the file is inspected.
			MakeBackend ();
			QVERIFY (QFile::exists (DbPath ()));
			{
				auto db = QSqlDatabase::addDatabase ("QSQLITE", "Inspector");
				db.setDatabaseName (DbPath ());
				QVERIFY (db.open ());
				QCOMPARE (db.tables (), QStringList { "sitesAuth" });
				// tables () does not list indexes, so the index is looked up in SQLite's own
				// schema table.
				QSqlQuery query { "SELECT name FROM sqlite_master WHERE type = 'index' AND name = 'sitesAuth_realm';", db };
				QVERIFY (query.next ());
			}
			QSqlDatabase::removeDatabase ("Inspector");

			// A second start finds the table.
			MakeBackend ();
		}

		// Opening the store writes no table (a durable write) and loads no SQL driver; the
		// first login asked for or stored does both, when nothing prepared the store before.
		void firstUseCreatesTheTable_data ()
		{
			QTest::addColumn<bool> ("store");
			QTest::newRow ("a login read first") << false;
			QTest::newRow ("a login stored first") << true;
		}

		void firstUseCreatesTheTable ()
		{
			QFETCH (bool, store);
			// Built without MakeBackend on purpose, as that would call Prepare and hide what the
			// first use does.
			const auto backend = std::make_unique<SQLStorageBackend> (Store_, DbPath ());
			QVERIFY (QFile::exists (DbPath ()));
			// The file exists but holds nothing yet; SQLite writes its first page only when
			// something such as a table is created.
			QCOMPARE (QFileInfo { DbPath () }.size (), 0);
			QVERIFY (QSqlDatabase::connectionNames ().isEmpty ());

			QString login = "none";
			QString password;
			if (store)
			{
				QVERIFY (backend->SetAuth ("realm", "user", "secret"));
				QCOMPARE (ReadRow ("realm"), (QPair<QString, QString> { "user", "" }));
			}
			else
			{
				backend->GetAuth ("realm", login, password);
				// An unknown realm leaves the caller's value as it was, even though the read has
				// just created the table.
				QCOMPARE (login, QString { "none" });
				QCOMPARE (ReadRow ("realm"), (QPair<QString, QString> { "<no row>", {} }));
			}
			QCOMPARE (Tables (), QStringList { "sitesAuth" });
			// The one connection left is the backend's, as the helpers have removed theirs by now.
			QCOMPARE (QSqlDatabase::connectionNames ().size (), 1);

			// Preparing again changes nothing.
			backend->Prepare ();
			backend->GetAuth ("realm", login, password);
			QCOMPARE (login, QString { store ? "user" : "none" });
		}

		// The database (and with it its journal) is private, new or left 0644 by an older version.
		void databaseIsPrivate_data ()
		{
			QTest::addColumn<bool> ("old");
			QTest::newRow ("new") << false;
			QTest::newRow ("an old 0644 one") << true;
		}

		void databaseIsPrivate ()
		{
			QFETCH (bool, old);
			if (old)
			{
				MakeBackend ();
				QVERIFY (QFile::setPermissions (DbPath (),
						QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
			}

			// With this mask a newly created file would normally be 0644, so owner-only access
			// must come from the backend. The mask belongs to the whole process and is put back
			// right after.
			const auto mask = ::umask (022);
			auto backend = MakeBackend ();
			::umask (mask);
			// Qt reports the owner's rights a second time as those of the current user, so an
			// exact comparison needs both pairs of flags.
			const auto privateFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
			QCOMPARE (QFile::permissions (DbPath ()), privateFile);
		}

		void roundTripKeepsPasswordOutOfTheDatabase ()
		{
			{
				const auto backend = MakeBackend ();
				QVERIFY (backend->SetAuth ("realm A", "first", "secret1"));
				QVERIFY (backend->SetAuth ("realm A", "second", "secret2"));
			}

			// The second SetAuth replaced the first login for the realm, and the password column
			// stays empty.
			QCOMPARE (ReadRow ("realm A"), (QPair<QString, QString> { "second", "" }));
			QCOMPARE (Store_->GetSecrets ().value (SQLStorageBackend::GetCredentialKey ("realm A")), QString { "secret2" });

			const auto backend = MakeBackend ();
			// Preset values make it visible that a lookup of an unknown realm touches neither
			// argument.
			QString login = "keep";
			QString password = "keep too";
			backend->GetAuth ("unknown realm", login, password);
			QCOMPARE (login, QString { "keep" });
			QCOMPARE (password, QString { "keep too" });

			backend->GetAuth ("realm A", login, password);
			QCOMPARE (login, QString { "second" });
			QCOMPARE (password, QString { "secret2" });
		}

		void legacyPasswordMovesToTheStore ()
		{
			// The first backend only creates the table, so that a row with a password in it can be
			// planted. The next MakeBackend finds that row and moves the password during Prepare.
			MakeBackend ();
			RunOnDb ("INSERT INTO sitesAuth (realm, login, password) VALUES ('old realm', 'user', 'cleartext');");

			const auto backend = MakeBackend ();
			QCOMPARE (ReadRow ("old realm"), (QPair<QString, QString> { "user", "" }));
			QCOMPARE (Store_->GetSecrets ().value (SQLStorageBackend::GetCredentialKey ("old realm")), QString { "cleartext" });

			QString login;
			QString password;
			backend->GetAuth ("old realm", login, password);
			QCOMPARE (password, QString { "cleartext" });
		}

		void unavailableStoreKeepsLegacyTextAndReportsFailure ()
		{
			MakeBackend ();
			RunOnDb ("INSERT INTO sitesAuth (realm, login, password) VALUES ('old realm', 'user', 'cleartext');");

			// Switched off before the second backend prepares, so the move is tried and cannot
			// succeed.
			Store_->SetAvailable (false);
			const auto backend = MakeBackend ();
			// Not moved, so not lost.
			QCOMPARE (ReadRow ("old realm"), (QPair<QString, QString> { "user", "cleartext" }));
			QString login;
			QString password;
			// The password still comes from the row when the store cannot give it.
			backend->GetAuth ("old realm", login, password);
			QCOMPARE (password, QString { "cleartext" });

			// Failure is reported although the login row was written: the row comes first, and
			// only the secret is missing.
			QVERIFY (!backend->SetAuth ("new realm", "user", "pw"));
			QCOMPARE (ReadRow ("new realm"), (QPair<QString, QString> { "user", "" }));
		}

		void failedRowWriteStoresNoSecret_data ()
		{
			QTest::addColumn<QString> ("statement");
			QTest::addColumn<QString> ("realm");
			QTest::addColumn<QString> ("oldSecret");
			// An empty old secret doubles as the mark that no key may exist for this realm
			// afterwards.
			QTest::newRow ("new row") << "INSERT" << "new realm" << QString {};
			QTest::newRow ("existing row") << "UPDATE" << "old realm" << "old secret";
		}

		void failedRowWriteStoresNoSecret ()
		{
			QFETCH (QString, statement);
			QFETCH (QString, realm);
			QFETCH (QString, oldSecret);

			const auto backend = MakeBackend ();
			QVERIFY (backend->SetAuth ("old realm", "old user", "old secret"));
			// The trigger makes SQLite abort the chosen statement while reads go on working. It is
			// created after the first SetAuth, which would otherwise be refused too.
			RunOnDb ("CREATE TRIGGER refuse BEFORE " + statement + " ON sitesAuth "
					"BEGIN SELECT RAISE (ABORT, 'refused'); END;");

			QVERIFY (!backend->SetAuth (realm, "user", "new secret"));

			const auto& key = SQLStorageBackend::GetCredentialKey (realm);
			// The secret may change only once the row is written: the new realm gets no key at
			// all, and the existing one keeps "old secret".
			QCOMPARE (Store_->GetSecrets ().contains (key), !oldSecret.isEmpty ());
			QCOMPARE (Store_->GetSecrets ().value (key), oldSecret);
			QCOMPARE (ReadRow ("old realm"), (QPair<QString, QString> { "old user", "" }));
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::StorageBackendTest)
#include "storagebackendtest.moc"
