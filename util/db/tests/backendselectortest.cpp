/*
 * Drives a BackendSelector page over a settings file, an in-memory credential store and, but for
 * one case, a faked driver check, and compares its widgets, the settings and the stored secrets. A
 * Fixture writes the initial settings, opens them through a NamedSettingsManager and builds the
 * page on Make(). The tests then change widgets found by object name and call accept() or
 * reject(). What ends up on disk is read back with Flushed(), which first makes the manager write.
 * AvailableDrivers is shared by the cases and has to be set before the page is made.
 */
#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QSqlDatabase>
#include <util/db/backendselector.h>
#include <xsd/namedsettingsmanager.h>
#include <tests/support/memorycredentialstore.h>

namespace Velnor::Util
{
	namespace
	{
		// The drivers IsAvailable() reports. init() refills the set before each test function and
		// each data row, so a case may narrow it freely.
		QSet<QString> AvailableDrivers;

		// Handed to the page by Make() in place of the real check, so the results do not depend on
		// the SQL plugins installed.
		bool IsAvailable (const QString& driver)
		{
			return AvailableDrivers.contains (driver);
		}

		// Each case gets a store of its own.
		QString NextComponent ()
		{
			// Incremented before use: the first fixture of a run gets BackendSelectorTest1, the
			// next one BackendSelectorTest2.
			static int counter = 0;
			return "BackendSelectorTest" + QString::number (++counter);
		}

		QString StoreName (const QString& component)
		{
			return NamedSettingsManager::GetStoreName (component);
		}

		// The raw bytes, so that a text is found under whatever key it was written. A file that
		// cannot be opened gives an empty array, in which no text is found either.
		QByteArray ReadStoreFile (const QString& component)
		{
			QSettings settings { QCoreApplication::organizationName (), StoreName (component) };
			QFile file { settings.fileName () };
			if (!file.open (QIODevice::ReadOnly))
				return {};
			return file.readAll ();
		}

		void WriteStore (const QString& component, const QVariantMap& values)
		{
			// QSettings writes its changes out when destroyed, so the values are in the file once
			// this function returns.
			QSettings settings { QCoreApplication::organizationName (), StoreName (component) };
			for (auto i = values.begin (); i != values.end (); ++i)
				settings.setValue (i.key (), i.value ());
		}

		// One settings store with its manager, credential store and page. Page_ is declared last
		// and so destroyed first, as it was given a plain pointer to the manager.
		struct Fixture
		{
			const QString Component_ = NextComponent ();
			std::shared_ptr<TestSupport::MemoryCredentialStore> Store_ = std::make_shared<TestSupport::MemoryCredentialStore> ();
			std::unique_ptr<NamedSettingsManager> Manager_;
			std::unique_ptr<BackendSelector> Page_;

			explicit Fixture (const QVariantMap& stored = {})
			{
				// Written before the manager is made, as if an earlier session had left the values
				// there.
				WriteStore (Component_, stored);
				Manager_ = std::make_unique<NamedSettingsManager> (Component_);
			}

			// May be called again to see what a fresh page loads from the same stores. The old
			// page is destroyed then, and widget pointers taken from it with Get() dangle.
			BackendSelector& Make ()
			{
				Page_ = std::make_unique<BackendSelector> (Manager_.get (), Store_, nullptr, &IsAvailable);
				return *Page_;
			}

			// Finds a widget of the page by type and object name. A missing one aborts the whole
			// test program, so callers use the result without a null check. Needs Make() first.
			template<typename T>
			T* Get (const char *name) const
			{
				const auto widget = Page_->findChild<T*> (name);
				if (!widget)
					qFatal ("no widget %s", name);
				return widget;
			}

			QStringList Entries () const
			{
				QStringList result;
				const auto box = Get<QComboBox> ("StorageType_");
				for (int i = 0; i < box->count (); ++i)
					result << box->itemText (i);
				return result;
			}

			QString CurrentPage () const
			{
				return Get<QStackedWidget> ("Settings_")->currentWidget ()->objectName ();
			}

			// The key is derived from the settings object, so it can be computed before a page
			// exists.
			QString CredentialKey (const QString& key) const
			{
				return BackendSelector::GetCredentialKey (*Manager_->GetSettings (), key);
			}

			QByteArray Flushed () const
			{
				// The manager may still hold changes back, so they are forced out before the file
				// is read.
				Manager_->FlushPendingWrites ();
				return ReadStoreFile (Component_);
			}
		};

		// Object names of the pages, in the order of the full list of entries: SQLite, PostgreSQL,
		// MySQL.
		const QStringList AllPages { "SQLiteSettings_", "PostgreSQLSettings_", "MySQLSettings_" };
	}

	class BackendSelectorTest : public QObject
	{
		Q_OBJECT
	private slots:
		void init ()
		{
			AvailableDrivers = { "QSQLITE", "QPSQL", "QMYSQL" };
		}

		void entriesFollowDrivers_data ()
		{
			// "drivers" is what the check reports, "entries" the expected texts of the box and
			// "pages" the page belonging to each entry, at the same index.
			QTest::addColumn<QStringList> ("drivers");
			QTest::addColumn<QStringList> ("entries");
			QTest::addColumn<QStringList> ("pages");

			QTest::newRow ("both") << QStringList { "QPSQL", "QMYSQL" }
					<< QStringList { "SQLite", "PostgreSQL", "MySQL" } << AllPages;
			QTest::newRow ("no PostgreSQL") << QStringList { "QMYSQL" }
					<< QStringList { "SQLite", "MySQL" } << QStringList { "SQLiteSettings_", "MySQLSettings_" };
			QTest::newRow ("no MySQL") << QStringList { "QPSQL" }
					<< QStringList { "SQLite", "PostgreSQL" } << QStringList { "SQLiteSettings_", "PostgreSQLSettings_" };
			// QSQLITE is in none of the rows, yet SQLite is expected in all of them: its entry
			// does not depend on the check.
			QTest::newRow ("none") << QStringList {}
					<< QStringList { "SQLite" } << QStringList { "SQLiteSettings_" };
		}

		void entriesFollowDrivers ()
		{
			QFETCH (QStringList, drivers);
			QFETCH (QStringList, entries);
			QFETCH (QStringList, pages);

			AvailableDrivers = QSet<QString> { drivers.begin (), drivers.end () };
			Fixture f;
			f.Make ();
			QCOMPARE (f.Entries (), entries);

			// Pages without a driver stay in the stack and are merely disabled; Get() would abort
			// if one were gone.
			for (const auto& page : AllPages)
				QCOMPARE (f.Get<QWidget> (page.toLatin1 ().constData ())->isEnabled (), pages.contains (page));

			const auto box = f.Get<QComboBox> ("StorageType_");
			// The box starts at SQLite, index 0, so counting down makes every step a real change
			// when there are several entries. Box and stack indexes can differ: without
			// PostgreSQL, MySQL is entry 1 but page 2.
			for (int i = box->count () - 1; i >= 0; --i)
			{
				box->setCurrentIndex (i);
				QCOMPARE (f.CurrentPage (), pages.at (i));
			}

			// Showing a page selects its entry.
			const auto stack = f.Get<QStackedWidget> ("Settings_");
			// Index 2 is the MySQL page even when the box has fewer entries. Without a MySQL entry
			// there is nothing to select, so nothing is checked.
			stack->setCurrentIndex (2);
			if (pages.contains ("MySQLSettings_"))
				QCOMPARE (box->currentText (), QString { "MySQL" });
		}

		void realDriverCheck ()
		{
			Fixture f;
			// Made without Make(), so that the page uses its default driver check. Comparing with
			// QSqlDatabase lets the case pass whichever plugins are installed.
			f.Page_ = std::make_unique<BackendSelector> (f.Manager_.get (), f.Store_);
			QCOMPARE (f.Entries ().contains ("MySQL"), QSqlDatabase::isDriverAvailable ("QMYSQL"));
			QCOMPARE (f.Entries ().contains ("PostgreSQL"), QSqlDatabase::isDriverAvailable ("QPSQL"));
		}

		void storedBackendMissing_data ()
		{
			QTest::addColumn<QString> ("stored");
			QTest::addColumn<QString> ("missing");
			QTest::addColumn<QString> ("shown");
			QTest::addColumn<QString> ("page");

			// A missing server backend is replaced by the other server backend, not by SQLite.
			QTest::newRow ("PostgreSQL gone") << "PostgreSQL" << "QPSQL" << "MySQL" << "MySQLSettings_";
			QTest::newRow ("MySQL gone") << "MySQL" << "QMYSQL" << "PostgreSQL" << "PostgreSQLSettings_";
			// The loss of a driver that is not in use leaves the stored choice alone.
			QTest::newRow ("other gone") << "SQLite" << "QMYSQL" << "SQLite" << "SQLiteSettings_";
		}

		void storedBackendMissing ()
		{
			QFETCH (QString, stored);
			QFETCH (QString, missing);
			QFETCH (QString, shown);
			QFETCH (QString, page);

			// init() has just restored the full set, so exactly one driver is missing when the
			// page is made.
			AvailableDrivers.remove (missing);
			Fixture f { { { "StorageType", stored } } };
			f.Make ();
			QCOMPARE (f.Get<QComboBox> ("StorageType_")->currentText (), shown);
			QCOMPARE (f.CurrentPage (), page);

			// Accepting stores the replacement, so the setting no longer names the missing
			// backend.
			f.Page_->accept ();
			QCOMPARE (f.Manager_->property ("StorageType").toString (), shown);
		}

		void foreignTranslationMatchesNothing ()
		{
			// Stored texts have to match an entry exactly: neither the added "(lokal)" nor the
			// lower case of "truncate" is tolerated.
			Fixture f { { { "StorageType", "SQLite (lokal)" }, { "SQLiteJournalMode", "truncate" } } };
			f.Make ();
			QCOMPARE (f.Get<QComboBox> ("StorageType_")->currentIndex (), -1);
			QCOMPARE (f.Get<QComboBox> ("SQLiteJournalMode_")->currentIndex (), -1);
			QCOMPARE (f.CurrentPage (), QString { "MySQLSettings_" });

			// A box without a selection has an empty text, and that replaces the stored one.
			f.Page_->accept ();
			QCOMPARE (f.Manager_->property ("StorageType").toString (), QString {});
			QCOMPARE (f.Manager_->property ("SQLiteJournalMode").toString (), QString {});
		}

		void firstDisplayWritesDefaults ()
		{
			Fixture f;
			// Making the page is enough to write the defaults; accept() is not called here.
			f.Make ();
			QCOMPARE (f.CurrentPage (), QString { "SQLiteSettings_" });

			f.Manager_->FlushPendingWrites ();
			QSettings settings { QCoreApplication::organizationName (), StoreName (f.Component_) };
			// Values are given as text and compared through toString(), as the type read back from
			// a settings file may differ from the one written: false may return as "false".
			const QVariantMap expected
			{
				{ "StorageType", "SQLite" },
				{ "SQLiteVacuum", "false" },
				{ "SQLiteJournalMode", "TRUNCATE" },
				{ "SQLiteTempStore", "MEMORY" },
				{ "SQLiteSynchronous", "OFF" },
				{ "PostgresHostname", "localhost" },
				{ "PostgresPort", "5432" },
				{ "PostgresDBName", "" },
				{ "PostgresUsername", "" },
				{ "MysqlHostname", "localhost" },
				{ "MysqlPort", "3306" },
				{ "MysqlDBName", "" },
				{ "MysqlUsername", "" },
			};
			QStringList keys = settings.childKeys ();
			keys.sort ();
			// A QVariantMap keeps its keys sorted, hence the sort above. Comparing whole lists
			// also shows that no password key was written.
			QCOMPARE (keys, expected.keys ());
			for (auto i = expected.begin (); i != expected.end (); ++i)
				QCOMPARE (settings.value (i.key ()).toString (), i.value ().toString ());

			QCOMPARE (f.Get<QSpinBox> ("MysqlPort_")->value (), 3306);
			QVERIFY (f.Store_->GetSecrets ().isEmpty ());
		}

		void storedMysqlPortKept ()
		{
			// 5432 is the default of the other server, but as a stored value it must win over the
			// MySQL default of 3306.
			Fixture f { { { "MysqlPort", 5432 } } };
			f.Make ();
			QCOMPARE (f.Get<QSpinBox> ("MysqlPort_")->value (), 5432);
		}

		void acceptWritesEverything ()
		{
			Fixture f;
			f.Make ();
			// Every value set here differs from the default listed in firstDisplayWritesDefaults,
			// so a widget that is not saved shows up.
			f.Get<QComboBox> ("StorageType_")->setCurrentText ("PostgreSQL");
			f.Get<QCheckBox> ("SQLiteVacuum_")->setChecked (true);
			f.Get<QComboBox> ("SQLiteJournalMode_")->setCurrentText ("MEMORY");
			f.Get<QComboBox> ("SQLiteTempStore_")->setCurrentText ("FILE");
			f.Get<QComboBox> ("SQLiteSynchronous_")->setCurrentText ("FULL");
			f.Get<QLineEdit> ("PostgresHostname_")->setText ("db.example");
			f.Get<QSpinBox> ("PostgresPort_")->setValue (6543);
			f.Get<QLineEdit> ("PostgresDBName_")->setText ("velnor");
			f.Get<QLineEdit> ("PostgresUsername_")->setText ("vn");
			f.Get<QLineEdit> ("MysqlHostname_")->setText ("my.example");
			f.Get<QSpinBox> ("MysqlPort_")->setValue (3307);
			f.Get<QLineEdit> ("MysqlDBName_")->setText ("mydb");
			f.Get<QLineEdit> ("MysqlUsername_")->setText ("me");
			f.Page_->accept ();

			const QVariantMap expected
			{
				{ "StorageType", "PostgreSQL" },
				{ "SQLiteVacuum", true },
				{ "SQLiteJournalMode", "MEMORY" },
				{ "SQLiteTempStore", "FILE" },
				{ "SQLiteSynchronous", "FULL" },
				{ "PostgresHostname", "db.example" },
				{ "PostgresPort", 6543 },
				{ "PostgresDBName", "velnor" },
				{ "PostgresUsername", "vn" },
				{ "MysqlHostname", "my.example" },
				{ "MysqlPort", 3307 },
				{ "MysqlDBName", "mydb" },
				{ "MysqlUsername", "me" },
			};
			for (auto i = expected.begin (); i != expected.end (); ++i)
				QCOMPARE (f.Manager_->property (i.key ().toUtf8 ().constData ()), i.value ());

			// A new page over the same settings shows what was written.
			f.Make ();
			QCOMPARE (f.Get<QSpinBox> ("PostgresPort_")->value (), 6543);
			QCOMPARE (f.Get<QLineEdit> ("MysqlHostname_")->text (), QString { "my.example" });
			QCOMPARE (f.CurrentPage (), QString { "PostgreSQLSettings_" });
		}

		void passwordsOnlyInStore ()
		{
			// Unusual texts, so that finding one in the file can only mean that the password was
			// written.
			const QString pgSecret { "pg-secret-5c1e" };
			const QString mySecret { "my-secret-8d2f" };

			Fixture f;
			f.Make ();
			f.Get<QLineEdit> ("PostgresPassword_")->setText (pgSecret);
			f.Get<QLineEdit> ("MysqlPassword_")->setText (mySecret);
			QCOMPARE (f.Get<QLineEdit> ("MysqlPassword_")->echoMode (), QLineEdit::Password);
			QCOMPARE (f.Get<QLineEdit> ("PostgresPassword_")->echoMode (), QLineEdit::Password);
			f.Page_->accept ();

			QCOMPARE (f.Store_->GetSecrets ().value (f.CredentialKey ("PostgresPassword")), pgSecret);
			QCOMPARE (f.Store_->GetSecrets ().value (f.CredentialKey ("MysqlPassword")), mySecret);
			// Checks the names, not the values: even an empty password property must not appear.
			QVERIFY (!f.Manager_->dynamicPropertyNames ().contains ("PostgresPassword"));
			QVERIFY (!f.Manager_->dynamicPropertyNames ().contains ("MysqlPassword"));

			f.Manager_->Release ();
			const auto& file = f.Flushed ();
			// Without this check an unreadable file would pass the searches below.
			QVERIFY (!file.isEmpty ());
			QVERIFY (!file.contains (pgSecret.toUtf8 ()));
			QVERIFY (!file.contains (mySecret.toUtf8 ()));
			// Covers both setting names, PostgresPassword and MysqlPassword, and thus also an
			// entry with an empty value.
			QVERIFY (!file.contains ("Password"));

			// Read back from the store.
			f.Make ();
			QCOMPARE (f.Get<QLineEdit> ("PostgresPassword_")->text (), pgSecret);
			QCOMPARE (f.Get<QLineEdit> ("MysqlPassword_")->text (), mySecret);

			// Clearing a password removes it from the store.
			f.Get<QLineEdit> ("MysqlPassword_")->clear ();
			f.Page_->accept ();
			QVERIFY (!f.Store_->GetSecrets ().contains (f.CredentialKey ("MysqlPassword")));
			QVERIFY (f.Store_->GetSecrets ().contains (f.CredentialKey ("PostgresPassword")));
		}

		// Two components must not share a password: their keys differ in the part before the
		// setting's name.
		void storesOfComponentsApart ()
		{
			Fixture a;
			Fixture b;
			QVERIFY (a.CredentialKey ("MysqlPassword") != b.CredentialKey ("MysqlPassword"));
			QVERIFY (a.CredentialKey ("MysqlPassword").endsWith ("/MysqlPassword"));
		}

		void legacyPasswordMoved ()
		{
			const QString secret { "legacy-secret-41aa" };
			Fixture f { { { "MysqlPassword", secret }, { "MysqlUsername", "old" } } };
			// Makes sure that the plain password is on disk to begin with, or its absence at the
			// end would prove nothing.
			QVERIFY (ReadStoreFile (f.Component_).contains (secret.toUtf8 ()));

			// Loading alone moves the password: it goes to the credential store and the setting is
			// blanked, with no accept() in between.
			f.Make ();
			QCOMPARE (f.Get<QLineEdit> ("MysqlPassword_")->text (), secret);
			QCOMPARE (f.Store_->GetSecrets ().value (f.CredentialKey ("MysqlPassword")), secret);
			QCOMPARE (f.Manager_->property ("MysqlPassword").toString (), QString {});
			QVERIFY (!f.Flushed ().contains (secret.toUtf8 ()));

			// The next page reads it from the store.
			f.Make ();
			QCOMPARE (f.Get<QLineEdit> ("MysqlPassword_")->text (), secret);
		}

		// With a password in both places the credential store wins, and the old setting is blanked
		// without being copied over it.
		void legacyPasswordBlankedWhenStoreHasOne ()
		{
			Fixture f { { { "PostgresPassword", "stale" } } };
			f.Store_->Write (f.CredentialKey ("PostgresPassword"), "current");
			f.Make ();
			QCOMPARE (f.Get<QLineEdit> ("PostgresPassword_")->text (), QString { "current" });
			QCOMPARE (f.Store_->GetSecrets ().value (f.CredentialKey ("PostgresPassword")), QString { "current" });
			QVERIFY (!f.Flushed ().contains ("stale"));
		}

		void unavailableStoreKeepsPasswordsOut ()
		{
			const QString legacy { "legacy-secret-77b0" };
			const QString typed { "typed-secret-0e19" };
			Fixture f { { { "MysqlPassword", legacy } } };
			// Has to come before Make(), which would otherwise move the old password at once.
			f.Store_->SetAvailable (false);
			f.Make ();

			// Shown, and kept where it was: it cannot be moved now.
			QCOMPARE (f.Get<QLineEdit> ("MysqlPassword_")->text (), legacy);
			QCOMPARE (f.Manager_->property ("MysqlPassword").toString (), legacy);

			f.Get<QLineEdit> ("PostgresPassword_")->setText (typed);
			f.Page_->accept ();
			const auto status = f.Get<QLabel> ("PasswordStatus_");
			// The page is never shown in this test, so isVisible() would be false in any case;
			// isHidden() tells whether the label itself was hidden.
			QVERIFY (!status->isHidden ());
			QVERIFY (status->text ().contains ("store not available"));
			QVERIFY (!f.Flushed ().contains (typed.toUtf8 ()));
			QVERIFY (!f.Manager_->dynamicPropertyNames ().contains ("PostgresPassword"));

			// Once the store is back the next accept saves it and clears the old value.
			f.Store_->SetAvailable (true);
			f.Get<QLineEdit> ("MysqlPassword_")->setText ("new");
			f.Page_->accept ();
			QVERIFY (status->isHidden ());
			// This password was not typed again: the field kept it after the failed accept, and
			// the second accept saved it.
			QCOMPARE (f.Store_->GetSecrets ().value (f.CredentialKey ("PostgresPassword")), typed);
			QCOMPARE (f.Store_->GetSecrets ().value (f.CredentialKey ("MysqlPassword")), QString { "new" });
			QVERIFY (!f.Flushed ().contains (legacy.toUtf8 ()));
		}

		void rejectRestores ()
		{
			Fixture f { { { "StorageType", "MySQL" }, { "MysqlPort", 3310 }, { "SQLiteVacuum", true } } };
			f.Store_->Write (f.CredentialKey ("PostgresPassword"), "kept");
			f.Make ();
			// Taken after Make(), so the defaults written on first display belong to the state
			// that must survive.
			const auto& before = f.Flushed ();
			const auto secretsBefore = f.Store_->GetSecrets ();

			f.Get<QComboBox> ("StorageType_")->setCurrentText ("SQLite");
			f.Get<QSpinBox> ("MysqlPort_")->setValue (1234);
			f.Get<QCheckBox> ("SQLiteVacuum_")->setChecked (false);
			f.Get<QLineEdit> ("PostgresPassword_")->setText ("edited");
			f.Get<QLineEdit> ("MysqlHostname_")->setText ("edited.example");
			f.Page_->reject ();

			QCOMPARE (f.Get<QComboBox> ("StorageType_")->currentText (), QString { "MySQL" });
			QCOMPARE (f.CurrentPage (), QString { "MySQLSettings_" });
			QCOMPARE (f.Get<QSpinBox> ("MysqlPort_")->value (), 3310);
			QVERIFY (f.Get<QCheckBox> ("SQLiteVacuum_")->isChecked ());
			QCOMPARE (f.Get<QLineEdit> ("PostgresPassword_")->text (), QString { "kept" });
			// No host name was stored at the start, so the value restored is the default.
			QCOMPARE (f.Get<QLineEdit> ("MysqlHostname_")->text (), QString { "localhost" });

			// The file is compared byte for byte: the edits must leave no trace, not even a
			// changed order.
			QCOMPARE (f.Flushed (), before);
			QCOMPARE (f.Store_->GetSecrets (), secretsBefore);
		}

		void portClampedToRange ()
		{
			// One value below and one above the range 1 to 65535: 0 becomes 1, and 70000 becomes
			// 65535. Accepting then replaces the stored numbers with the clamped ones.
			Fixture f { { { "PostgresPort", 0 }, { "MysqlPort", 70000 } } };
			f.Make ();
			QCOMPARE (f.Get<QSpinBox> ("PostgresPort_")->value (), 1);
			QCOMPARE (f.Get<QSpinBox> ("MysqlPort_")->value (), 65535);
			f.Page_->accept ();
			QCOMPARE (f.Manager_->property ("PostgresPort"), QVariant { 1 });
			QCOMPARE (f.Manager_->property ("MysqlPort"), QVariant { 65535 });
		}
	};
}

// The page consists of widgets, so the test needs the QApplication this macro creates.
QTEST_MAIN (Velnor::Util::BackendSelectorTest)
#include "backendselectortest.moc"
