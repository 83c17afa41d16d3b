/*
 * Shows the storage settings in widgets and writes them back on accept. FillUI loads the plain
 * values from the settings manager and the passwords through ReadPassword, which also moves a
 * password from the plain settings to the credential store. The loaded passwords are remembered,
 * so that accept calls the store just for changed ones. The type box and the page stack follow
 * each other through the page number kept as item data.
 */
#include "backendselector.h"
#include <QCoreApplication>
#include <QSettings>
#include <QSqlDatabase>
#include <QtDebug>
#include <util/util/signature.h>
#include <xsd/basesettingsmanager.h>
#include "credentialstore.h"
#include "ui_backendselector.h"

namespace Velnor::Util
{
	namespace
	{
		// The values serve both as page indexes of the stack and as the initial positions in the
		// type box, so the order must agree with the form.
		enum Page
		{
			SQLitePage,
			PostgreSQLPage,
			MySQLPage
		};

		const QString DefaultHost { "localhost" };

		void SelectText (QComboBox *box, const QString& text)
		{
			// A text that is not in the box gives -1, which clears the selection.
			box->setCurrentIndex (box->findText (text, Qt::MatchExactly | Qt::MatchCaseSensitive));
		}

		void RemoveEntry (QComboBox *box, Page page)
		{
			const auto pos = box->findData (page);
			if (pos >= 0)
				box->removeItem (pos);
		}
	}

	BackendSelector::BackendSelector (BaseSettingsManager *manager,
			std::shared_ptr<ICredentialStore> credentials,
			QWidget *parent,
			const DriverCheck_f& driverCheck)
	: QWidget { parent }
	, Ui_ { std::make_unique<Ui::BackendSelector> () }
	, Manager_ { manager }
	, Credentials_ { std::move (credentials) }
	{
		Ui_->setupUi (this);
		Ui_->PasswordStatus_->hide ();

		// The entries know their pages, so that removing one keeps the others right.
		for (const auto page : { SQLitePage, PostgreSQLPage, MySQLPage })
			Ui_->StorageType_->setItemData (page, page);

		// Position and page can differ: once the PostgreSQL entry is removed, MySQL sits at
		// position 1 but still carries page 2.
		connect (Ui_->StorageType_,
				qOverload<int> (&QComboBox::currentIndexChanged),
				this,
				[this] (int pos)
				{
					if (pos >= 0)
						Ui_->Settings_->setCurrentIndex (Ui_->StorageType_->itemData (pos).toInt ());
				});
		// The two connections do not loop, because setting an index that is already current emits
		// no signal.
		connect (Ui_->Settings_,
				&QStackedWidget::currentChanged,
				this,
				[this] (int page)
				{
					const auto pos = Ui_->StorageType_->findData (page);
					if (pos >= 0)
						Ui_->StorageType_->setCurrentIndex (pos);
				});
		Ui_->StorageType_->setCurrentIndex (Ui_->StorageType_->findData (Ui_->Settings_->currentIndex ()));

		// Runs while the three entries are still present, so the stored type can be found
		// whichever drivers are installed.
		FillUI ();

		const auto& isAvailable = driverCheck ?
				driverCheck :
				DriverCheck_f { [] (const QString& name) { return QSqlDatabase::isDriverAvailable (name); } };
		if (!isAvailable ("QMYSQL"))
		{
			Ui_->MySQLSettings_->setEnabled (false);
			RemoveEntry (Ui_->StorageType_, MySQLPage);
		}
		if (!isAvailable ("QPSQL"))
		{
			Ui_->PostgreSQLSettings_->setEnabled (false);
			RemoveEntry (Ui_->StorageType_, PostgreSQLPage);
		}
	}

	BackendSelector::~BackendSelector () = default;

	void BackendSelector::FillUI ()
	{
		const auto& type = Manager_->Property ("StorageType", "SQLite").toString ();
		SelectText (Ui_->StorageType_, type);

		Ui_->SQLiteVacuum_->setChecked (Manager_->Property ("SQLiteVacuum", false).toBool ());
		SelectText (Ui_->SQLiteJournalMode_, Manager_->Property ("SQLiteJournalMode", "TRUNCATE").toString ());
		SelectText (Ui_->SQLiteTempStore_, Manager_->Property ("SQLiteTempStore", "MEMORY").toString ());
		SelectText (Ui_->SQLiteSynchronous_, Manager_->Property ("SQLiteSynchronous", "OFF").toString ());

		Ui_->PostgresHostname_->setText (Manager_->Property ("PostgresHostname", DefaultHost).toString ());
		Ui_->PostgresPort_->setValue (Manager_->Property ("PostgresPort", 5432).toInt ());
		Ui_->PostgresDBName_->setText (Manager_->Property ("PostgresDBName", QString {}).toString ());
		Ui_->PostgresUsername_->setText (Manager_->Property ("PostgresUsername", QString {}).toString ());
		LoadedPostgresPassword_ = ReadPassword ("PostgresPassword");
		Ui_->PostgresPassword_->setText (LoadedPostgresPassword_);

		Ui_->MysqlHostname_->setText (Manager_->Property ("MysqlHostname", DefaultHost).toString ());
		Ui_->MysqlPort_->setValue (Manager_->Property ("MysqlPort", 3306).toInt ());
		Ui_->MysqlDBName_->setText (Manager_->Property ("MysqlDBName", QString {}).toString ());
		Ui_->MysqlUsername_->setText (Manager_->Property ("MysqlUsername", QString {}).toString ());
		LoadedMysqlPassword_ = ReadPassword ("MysqlPassword");
		Ui_->MysqlPassword_->setText (LoadedMysqlPassword_);

		ShowPasswordErrors ({});
	}

	QString BackendSelector::GetCredentialKey (const QSettings& settings, const QString& key)
	{
		// Settings opened on a file have no application name, so the file name tells them apart.
		// Otherwise organisation "Org", application "App" and key "MysqlPassword" give
		// "Org/App/MysqlPassword".
		const auto& store = settings.applicationName ().isEmpty () ?
				settings.fileName () :
				settings.organizationName () + '/' + settings.applicationName ();
		return store + '/' + key;
	}

	void BackendSelector::accept ()
	{
		QStringList errors;

		// The visible text is what gets saved, and FillUI looks it up again by exact match;
		// renaming an entry would orphan stored values.
		Manager_->setProperty ("StorageType", Ui_->StorageType_->currentText ());
		Manager_->setProperty ("SQLiteVacuum", Ui_->SQLiteVacuum_->isChecked ());
		Manager_->setProperty ("SQLiteJournalMode", Ui_->SQLiteJournalMode_->currentText ());
		Manager_->setProperty ("SQLiteTempStore", Ui_->SQLiteTempStore_->currentText ());
		Manager_->setProperty ("SQLiteSynchronous", Ui_->SQLiteSynchronous_->currentText ());

		Manager_->setProperty ("PostgresHostname", Ui_->PostgresHostname_->text ());
		Manager_->setProperty ("PostgresPort", Ui_->PostgresPort_->value ());
		Manager_->setProperty ("PostgresDBName", Ui_->PostgresDBName_->text ());
		Manager_->setProperty ("PostgresUsername", Ui_->PostgresUsername_->text ());
		const auto& postgresPassword = Ui_->PostgresPassword_->text ();
		// An untouched password is not written. After a failed read that left the field empty,
		// this keeps accept from removing a secret the store may still hold. The remembered value
		// changes on success only, so a failed write is tried again on the next accept.
		if (postgresPassword != LoadedPostgresPassword_ &&
				WritePassword ("PostgresPassword", postgresPassword, errors))
			LoadedPostgresPassword_ = postgresPassword;

		Manager_->setProperty ("MysqlHostname", Ui_->MysqlHostname_->text ());
		Manager_->setProperty ("MysqlPort", Ui_->MysqlPort_->value ());
		Manager_->setProperty ("MysqlDBName", Ui_->MysqlDBName_->text ());
		Manager_->setProperty ("MysqlUsername", Ui_->MysqlUsername_->text ());
		const auto& mysqlPassword = Ui_->MysqlPassword_->text ();
		if (mysqlPassword != LoadedMysqlPassword_ &&
				WritePassword ("MysqlPassword", mysqlPassword, errors))
			LoadedMysqlPassword_ = mysqlPassword;

		ShowPasswordErrors (errors);
	}

	void BackendSelector::reject ()
	{
		// Reads everything anew, which also drops typed passwords and hides old error messages.
		FillUI ();
	}

	QString BackendSelector::ReadPassword (const QString& key)
	{
		const auto& name = key.toUtf8 ();
		const auto& legacy = Manager_->property (name.constData ()).toString ();
		const auto& credKey = GetCredentialKey (*Manager_->GetSettings (), key);

		const auto& stored = Credentials_->Read (credKey);
		switch (stored.Status_)
		{
		case ICredentialStore::Status::Ok:
			// The store wins over a plain value, which is blanked without being compared.
			if (!legacy.isEmpty ())
				Manager_->setProperty (name.constData (), QString {});
			return stored.Secret_;
		case ICredentialStore::Status::NotFound:
			if (!legacy.isEmpty ())
			{
				// The plain value is blanked only once the store has taken it; after a failed
				// write it would otherwise be the sole copy lost.
				const auto& moved = Credentials_->Write (credKey, legacy);
				if (moved.IsOk ())
					Manager_->setProperty (name.constData (), QString {});
				else
					qWarning () << VELNOR_FUNC_INFO
							<< "cannot move the clear-text password"
							<< key
							<< "to the credential store:"
							<< moved.Error_;
			}
			return legacy;
		case ICredentialStore::Status::Unavailable:
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot read the password"
					<< key
					<< "from the credential store:"
					<< stored.Error_;
			// The plain value is returned but left in place, so a later load can still move it.
			return legacy;
		}

		return legacy;
	}

	bool BackendSelector::WritePassword (const QString& key, const QString& password, QStringList& errors)
	{
		const auto& credKey = GetCredentialKey (*Manager_->GetSettings (), key);
		// An empty password means removal, so no empty secret is stored.
		auto result = password.isEmpty () ?
				Credentials_->Remove (credKey) :
				Credentials_->Write (credKey, password);
		// Removing a password that was never stored counts as success; the default result has
		// status Ok.
		if (result.Status_ == ICredentialStore::Status::NotFound)
			result = {};

		if (!result.IsOk ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot store the password"
					<< key
					<< result.Error_;
			// Each failed password adds its own message, so one accept can report both.
			errors << QCoreApplication::translate ("BackendSelector",
					"The password could not be saved in the credential store: %1.")
					.arg (result.Error_);
			return false;
		}

		// The store holds it now: nothing of it may stay in the plain settings.
		const auto& name = key.toUtf8 ();
		if (!Manager_->property (name.constData ()).toString ().isEmpty ())
			Manager_->setProperty (name.constData (), QString {});
		return true;
	}

	void BackendSelector::ShowPasswordErrors (const QStringList& errors)
	{
		Ui_->PasswordStatus_->setText (errors.join ('\n'));
		// With no errors the label is hidden, which is how FillUI clears messages from an earlier
		// accept.
		Ui_->PasswordStatus_->setVisible (!errors.isEmpty ());
	}
}
