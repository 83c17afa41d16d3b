/*
 * Keeps a server's listen addresses in a two-column item model and mirrors them to the
 * "ListenAddresses" setting. The constructor describes the columns through header data, then fills
 * the rows from the setting or, failing that, from the local addresses. Edits arrive through
 * addRequested and removeRequested, which change the model and save it. The stream functions let a
 * QVariant holding the list be written and read, which needs RegisterTypes to have run first.
 */
#include "addressesmodelmanager.h"
#include <util/util/signature.h>
#include <QDataStream>
#include <QNetworkConfigurationManager>
#include <QNetworkInterface>
#include <QStandardItemModel>
#include <QtDebug>
#include <xsd/basesettingsmanager.h>
#include <xsd/datasourceroles.h>

namespace Velnor::Util
{
	namespace
	{
		const char *const AddrListName = "Velnor::Util::AddrList_t";

		// Ports a server listens on: no privileged ones.
		const int MinPort = 1024;
		const int MaxPort = 65535;

		// Adapts the typed writer to the untyped signature that QMetaType expects; LoadList does
		// the same for reading.
		void SaveList (QDataStream& out, const void *data)
		{
			WriteAddrList (out, *static_cast<const AddrList_t*> (data));
		}

		void LoadList (QDataStream& in, void *data)
		{
			ReadAddrList (in, *static_cast<AddrList_t*> (data));
		}
	}

	QDataStream& WriteAddrList (QDataStream& out, const AddrList_t& list)
	{
		out << static_cast<quint32> (list.size ());
		for (const auto& pair : list)
			out << pair.first << pair.second;
		return out;
	}

	QDataStream& ReadAddrList (QDataStream& in, AddrList_t& list)
	{
		// Cleared before the first read, so a failure leaves an empty list and not the caller's
		// old content.
		list.clear ();

		quint32 count = 0;
		in >> count;
		// Each pair takes at least the two string headers.
		const auto device = in.device ();
		// A string header is 4 bytes, so a pair needs at least 8: with 16 bytes left a count of 2
		// passes and 3 is refused before the loop. A sequential device cannot tell its full size,
		// so there the loop stops at the first failed read.
		if (in.status () != QDataStream::Ok ||
				(device && !device->isSequential () && count > device->bytesAvailable () / 8))
		{
			in.setStatus (QDataStream::ReadCorruptData);
			return in;
		}

		for (quint32 i = 0; i < count; ++i)
		{
			QPair<QString, QString> pair;
			in >> pair.first >> pair.second;
			if (in.status () != QDataStream::Ok)
			{
				// A list cut short is dropped whole, so callers never get part of it.
				list.clear ();
				return in;
			}
			list << pair;
		}
		return in;
	}

	AddressesModelManager::AddressesModelManager (BaseSettingsManager *settings, int defaultPort, QObject *parent)
	: QObject { parent }
	, Model_ { new QStandardItemModel { this } }
	, Settings_ { settings }
	{
		// Setting the labels creates the header items; without it horizontalHeaderItem () would
		// return null below.
		Model_->setHorizontalHeaderLabels ({ tr ("Host"), tr ("Port") });
		Model_->horizontalHeaderItem (0)->setData (DataSources::DataFieldType::Enum,
				DataSources::DataSourceRole::FieldTypeRole);
		Model_->horizontalHeaderItem (1)->setData (DataSources::DataFieldType::Integer,
				DataSources::DataSourceRole::FieldTypeRole);
		Model_->horizontalHeaderItem (1)->setData (defaultPort, DataSources::DataSourceRole::FieldDefaultRole);
		// Tells the editor the allowed range; addRequested still checks the port itself.
		Model_->horizontalHeaderItem (1)->setData (QVariantList { MinPort, MaxPort },
				DataSources::DataSourceRole::FieldRangeRole);
		Model_->horizontalHeaderItem (0)->setData (tr ("Add listen address"),
				DataSources::DataSourceRole::RowEditorTitleRole);

		// Deprecated, but the one source of configuration changes in Qt 5.
		QT_WARNING_PUSH
		QT_WARNING_DISABLE_DEPRECATED
		const auto confManager = new QNetworkConfigurationManager { this };
		connect (confManager,
				&QNetworkConfigurationManager::configurationAdded,
				this,
				&AddressesModelManager::updateAvailInterfaces);
		connect (confManager,
				&QNetworkConfigurationManager::configurationRemoved,
				this,
				&AddressesModelManager::updateAvailInterfaces);
		connect (confManager,
				&QNetworkConfigurationManager::configurationChanged,
				this,
				&AddressesModelManager::updateAvailInterfaces);
		QT_WARNING_POP
		updateAvailInterfaces ();

		const auto& defaults = GetLocalAddresses (defaultPort);
		const auto& addresses = Settings_->Property ("ListenAddresses",
				QVariant::fromValue (defaults)).value<AddrList_t> ();
		qDebug () << VELNOR_FUNC_INFO << addresses;

		// These rows emit addressesChanged before a caller can connect to it, so the initial list
		// has to be fetched with GetAddresses.
		for (const auto& address : addresses)
			AppendRow (address);
	}

	void AddressesModelManager::RegisterTypes ()
	{
		const auto id = qRegisterMetaType<AddrList_t> (AddrListName);
		QMetaType::registerStreamOperators (id, &SaveList, &LoadList);
	}

	QAbstractItemModel* AddressesModelManager::GetModel () const
	{
		return Model_;
	}

	AddrList_t AddressesModelManager::GetAddresses () const
	{
		AddrList_t result;
		for (int i = 0; i < Model_->rowCount (); ++i)
			result.append ({ Model_->item (i, 0)->text (), Model_->item (i, 1)->text () });
		return result;
	}

	void AddressesModelManager::SaveSettings () const
	{
		Settings_->setProperty ("ListenAddresses", QVariant::fromValue (GetAddresses ()));
	}

	// Changes only the model. A caller that wants the row kept in the setting has to call
	// SaveSettings afterwards, as addRequested does.
	void AddressesModelManager::AppendRow (const QPair<QString, QString>& address)
	{
		QList<QStandardItem*> items
		{
			new QStandardItem { address.first },
			new QStandardItem { address.second }
		};
		for (const auto item : items)
			item->setEditable (false);
		Model_->appendRow (items);

		emit addressesChanged ();
	}

	void AddressesModelManager::addRequested (const QString&, const QVariantList& values)
	{
		// A missing or non-numeric port converts to 0 and is refused by the range check.
		const auto port = values.value (1).toInt ();
		if (port < MinPort || port > MaxPort)
			return;

		AppendRow ({ values.value (0).toString (), QString::number (port) });
		SaveSettings ();
	}

	void AddressesModelManager::removeRequested (const QString&, const QModelIndexList& rows)
	{
		for (const auto& row : rows)
			Model_->removeRow (row.row ());

		// Saved before the signal, so a handler that reads the setting finds the new list.
		SaveSettings ();
		emit addressesChanged ();
	}

	void AddressesModelManager::updateAvailInterfaces ()
	{
		QVariantList hosts;
		for (const auto& addr : QNetworkInterface::allAddresses ())
		{
			// Addresses bound to one interface by a scope ID, such as link-local IPv6 ones, are
			// not offered.
			if (!addr.scopeId ().isEmpty ())
				continue;

			const auto& text = addr.toString ();
			hosts << QVariantMap { { "Name", text }, { "ID", text } };
		}
		Model_->horizontalHeaderItem (0)->setData (hosts, DataSources::DataSourceRole::FieldValuesRole);
	}
}
