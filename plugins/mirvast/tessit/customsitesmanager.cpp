/*
 * Holds the custom sites in a two-column model of name and address, the working copy of the
 * setting. The constructor fills it from the setting; the slots take requested edits, change the
 * model and write the whole list back through Save(). Readers get lists built anew from the rows'
 * texts.
 */
#include "customsitesmanager.h"
#include <QStandardItemModel>
#include <xsd/datasourceroles.h>
#include "xmlsettingsmanager.h"

namespace Velnor::Mirvast::Tessit
{
	CustomSitesManager::CustomSitesManager ()
	: Model_ { new QStandardItemModel { this } }
	{
		Model_->setHorizontalHeaderLabels ({ tr ("Site name"), "URL" });
		Model_->horizontalHeaderItem (0)->setData (DataSources::DataFieldType::String,
				DataSources::DataSourceRole::FieldTypeRole);
		Model_->horizontalHeaderItem (1)->setData (DataSources::DataFieldType::Url,
				DataSources::DataSourceRole::FieldTypeRole);

		// The stored value may be of the list type already or in a form that converts to it. If
		// neither holds, the list stays empty and the model starts without rows.
		const auto typeId = QMetaType::type (AddrListTypeName);
		auto value = XmlSettingsManager::Instance ().property ("Addresses");
		AddrList_t list;
		if (value.userType () == typeId)
			list = value.value<AddrList_t> ();
		else if (typeId != QMetaType::UnknownType && value.convert (typeId))
			list = value.value<AddrList_t> ();
		for (const auto& pair : list)
			Add (pair.first, pair.second);
	}

	QStandardItemModel* CustomSitesManager::GetModel () const
	{
		return Model_;
	}

	AddrList_t CustomSitesManager::GetAddresses () const
	{
		AddrList_t result;
		for (int i = 0; i < Model_->rowCount (); ++i)
			result.append ({ Model_->item (i, 0)->text (), QUrl { Model_->item (i, 1)->text () } });
		return result;
	}

	Entries_t CustomSitesManager::GetSites () const
	{
		Entries_t result;
		// AddrList_t puts the name first, Entries_t the address, so each pair is swapped.
		for (const auto& pair : GetAddresses ())
			result.append ({ pair.second, pair.first });
		return result;
	}

	void CustomSitesManager::Add (const QString& name, const QUrl& url)
	{
		QList<QStandardItem*> row
		{
			new QStandardItem { name },
			new QStandardItem { url.toString () }
		};
		// In-place editing is off, so the user's changes come in through the slots, which save
		// them.
		for (const auto item : row)
			item->setEditable (false);
		Model_->appendRow (row);
	}

	void CustomSitesManager::Save ()
	{
		const auto& list = GetAddresses ();
		// QVariant copies the list from the pointer, so the local may go afterwards.
		XmlSettingsManager::Instance ().setProperty ("Addresses",
				QVariant { QMetaType::type (AddrListTypeName), &list });
	}

	void CustomSitesManager::addRequested (const QString&, const QVariantList& values)
	{
		Add (values.value (0).toString (), QUrl { values.value (1).toString () });
		Save ();
	}

	void CustomSitesManager::modifyRequested (const QString&, int row, const QVariantList& values)
	{
		if (row < 0 || row >= Model_->rowCount ())
			return;
		Model_->item (row, 0)->setText (values.value (0).toString ());
		Model_->item (row, 1)->setText (values.value (1).toString ());
		Save ();
	}

	void CustomSitesManager::removeRequested (const QString&, const QModelIndexList& indexes)
	{
		for (const auto& index : indexes)
			if (index.row () >= 0 && index.row () < Model_->rowCount ())
				Model_->removeRow (index.row ());
		Save ();
	}
}
