/*
 * Mirrors a stored list of host and port pairs in a table model. Adding and removing build a new
 * list from the rows and write it to the setting, not to the model; the setting's change notice
 * then leads to Reload(), which rebuilds the rows, and addressesChanged() follows.
 */
#include "listenaddresses.h"
#include <algorithm>
#include <QDataStream>
#include <QStandardItemModel>
#include <xsd/basesettingsmanager.h>
#include <xsd/datasourceroles.h>

namespace Velnor::Fennory
{
	ListenAddresses::ListenAddresses (Util::BaseSettingsManager *settings, int defaultPort, QObject *parent)
	: QObject { parent }
	, Settings_ { settings }
	, DefaultPort_ { defaultPort }
	, Model_ { new QStandardItemModel { this } }
	{
		Model_->setHorizontalHeaderLabels ({ tr ("Host"), tr ("Port") });

		QVariantList hosts;
		for (const auto& address : Util::GetAllAddresses ())
			hosts << QVariantMap { { "ID", address.toString () }, { "Name", address.toString () } };
		Model_->horizontalHeaderItem (0)->setData (DataSources::DataFieldType::Enum, DataSources::FieldTypeRole);
		Model_->horizontalHeaderItem (0)->setData (hosts, DataSources::FieldValuesRole);
		Model_->horizontalHeaderItem (1)->setData (DataSources::DataFieldType::Integer, DataSources::FieldTypeRole);

		Reload ();
		Settings_->RegisterObject ("ListenAddresses", this, "handleSettingChanged");
	}

	void ListenAddresses::RegisterTypes ()
	{
		Util::RegisterAddrListType ();
	}

	QAbstractItemModel* ListenAddresses::GetModel () const
	{
		return Model_;
	}

	Util::AddrList_t ListenAddresses::GetAddresses () const
	{
		Util::AddrList_t result;
		for (int row = 0; row < Model_->rowCount (); ++row)
			result.append ({ Model_->item (row, 0)->text (), Model_->item (row, 1)->text () });
		return result;
	}

	void ListenAddresses::addRequested (const QString&, const QVariantList& values)
	{
		// A missing or non-numeric port becomes 0 and is refused by the range check.
		const auto port = values.value (1).toInt ();
		if (port < 1024 || port > 65535)
			return;

		auto addresses = GetAddresses ();
		addresses.append ({ values.value (0).toString (), QString::number (port) });
		Save (addresses);
	}

	void ListenAddresses::removeRequested (const QString&, const QModelIndexList& rows)
	{
		QList<int> numbers;
		for (const auto& index : rows)
			numbers << index.row ();
		// Highest row first: removing rows 1 and 3 in rising order would shift row 3 to 2 before
		// its turn. Several selected cells of one row give its number more than once, hence the
		// unique step.
		std::sort (numbers.rbegin (), numbers.rend ());
		numbers.erase (std::unique (numbers.begin (), numbers.end ()), numbers.end ());

		auto addresses = GetAddresses ();
		for (const auto row : numbers)
			if (row >= 0 && row < addresses.size ())
				addresses.removeAt (row);
		Save (addresses);
	}

	void ListenAddresses::Save (const Util::AddrList_t& addresses)
	{
		Settings_->setProperty ("ListenAddresses", QVariant::fromValue (addresses));
	}

	void ListenAddresses::handleSettingChanged ()
	{
		// The rows are rebuilt first, so a receiver that calls GetAddresses() gets the new list.
		Reload ();
		emit addressesChanged ();
	}

	void ListenAddresses::Reload ()
	{
		const auto& value = Settings_->Property ("ListenAddresses",
				QVariant::fromValue (Util::GetLocalAddresses (DefaultPort_)));

		// Only the rows go; clear() would drop the header items and their roles too.
		Model_->removeRows (0, Model_->rowCount ());
		for (const auto& [host, port] : value.value<Util::AddrList_t> ())
		{
			QList<QStandardItem*> row { new QStandardItem { host }, new QStandardItem { port } };
			// An edit in place would change what GetAddresses() returns without reaching the
			// setting.
			for (const auto item : row)
				item->setEditable (false);
			Model_->appendRow (row);
		}
	}
}
