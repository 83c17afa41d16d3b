/*
 * Keeps the list of accounts in an item model, mirrors it in the settings store and announces each
 * change by signal. Loaded and newly entered accounts take the same path through AddAccount, so a
 * listener hears of both alike. The model is the master copy: each request from the view changes
 * it first, and the whole list is then written out again.
 */
#include "accountsmanager.h"
#include <QCoreApplication>
#include <QSettings>
#include <QStandardItemModel>
#include <util/util/settingsarray.h>
#include <util/util/settingsstorefile.h>
#include <xsd/datasourceroles.h>
#include <xsd/namedsettingsmanager.h>
#include "servicecatalogue.h"

namespace Velnor::Tollamer
{
	namespace
	{
		const QString AccountsArray = "Accounts";

		std::unique_ptr<QSettings> OpenStore ()
		{
			return Util::OpenSettingsStore (QCoreApplication::organizationName (),
					Util::NamedSettingsManager::GetStoreName ("Tollamer"));
		}
	}

	AccountsManager::AccountsManager (const ServiceCatalogue& catalogue, QObject *parent)
	: QObject { parent }
	, Catalogue_ { catalogue }
	, Model_ { new QStandardItemModel { this } }
	{
		Model_->setHorizontalHeaderLabels ({ tr ("Service"), tr ("Login") });

		// The service column offers a single choice. Its name and ID are both the catalogue's key.
		const QVariantMap service
		{
			{ "Icon", QVariant {} },
			{ "Name", Catalogue_.GetKey () },
			{ "ID", Catalogue_.GetKey () }
		};
		Model_->horizontalHeaderItem (0)->setData (DataSources::DataFieldType::Enum, DataSources::FieldTypeRole);
		Model_->horizontalHeaderItem (0)->setData (QVariantList { service }, DataSources::FieldValuesRole);
		Model_->horizontalHeaderItem (1)->setData (DataSources::DataFieldType::String, DataSources::FieldTypeRole);
		Model_->horizontalHeaderItem (0)->setData (tr ("Add account"), DataSources::RowEditorTitleRole);
	}

	QStandardItemModel* AccountsManager::GetModel () const
	{
		return Model_;
	}

	void AccountsManager::LoadAccounts ()
	{
		const auto settings = OpenStore ();
		// The stored indices drive the loop, so the size returned by beginReadArray is not needed.
		const auto& indices = Util::GetStoredArrayIndices (*settings, AccountsArray);
		settings->beginReadArray (AccountsArray);
		QList<QVariantList> accounts;
		for (const auto i : indices)
		{
			settings->setArrayIndex (i);
			accounts.append ({ settings->value ("Service"), settings->value ("Login") });
		}
		settings->endArray ();

		// Accounts are added only after the array is closed, so the slots reached through
		// accountAdded never run in the middle of reading.
		for (const auto& account : accounts)
			AddAccount (account);
	}

	void AccountsManager::AddAccount (const QVariantList& values)
	{
		// A list that is too short gives empty strings here, not an out-of-range access.
		const auto& service = values.value (0).toString ();
		const auto& login = values.value (1).toString ();

		QList<QStandardItem*> row { new QStandardItem { service }, new QStandardItem { login } };
		// An edit in place would bypass both the signals and the saving.
		for (const auto item : row)
			item->setEditable (false);
		Model_->appendRow (row);

		emit accountAdded (Catalogue_.ServiceToUrl (service), login);
	}

	// QSettings numbers array entries from 1. When three accounts shrink to two, entries 1 and 2
	// are rewritten, and entry 3 would come back at the next load if the array were not removed
	// first.
	void AccountsManager::SaveAccounts () const
	{
		const auto settings = OpenStore ();
		// Only the rows of the list stay: the entries are read whatever the count says.
		settings->remove (AccountsArray);
		settings->beginWriteArray (AccountsArray);
		for (int i = 0; i < Model_->rowCount (); ++i)
		{
			settings->setArrayIndex (i);
			settings->setValue ("Service", Model_->item (i, 0)->text ());
			settings->setValue ("Login", Model_->item (i, 1)->text ());
		}
		settings->endArray ();
	}

	void AccountsManager::addRequested (const QString&, const QVariantList& values)
	{
		AddAccount (values);
		SaveAccounts ();
	}

	void AccountsManager::removeRequested (const QString&, const QModelIndexList& rows)
	{
		// The data view passes the selected rows highest first.
		for (const auto& index : rows)
		{
			// With rows 3 and 1 selected, taking 3 first leaves 1 where it was. The other way
			// round, row 3 would have moved to 2 and its index would be stale. takeRow also passes
			// ownership of the items to this method.
			const auto& taken = Model_->takeRow (index.row ());
			if (taken.size () < 2)
			{
				qDeleteAll (taken);
				continue;
			}

			// The texts are copied out before the items are deleted, as the signal still needs
			// them.
			const auto& service = taken.at (0)->text ();
			const auto& login = taken.at (1)->text ();
			qDeleteAll (taken);
			emit accountRemoved (Catalogue_.ServiceToUrl (service), login);
		}
		SaveAccounts ();
	}
}
