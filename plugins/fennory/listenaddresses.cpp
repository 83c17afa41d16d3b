#include "listenaddresses.h"
#include <QDataStream>
#include <QStandardItemModel>
#include <xsd/basesettingsmanager.h>

namespace Velnor::Fennory
{
	ListenAddresses::ListenAddresses (Util::BaseSettingsManager *settings, int defaultPort, QObject *parent)
	: QObject { parent }
	, Settings_ { settings }
	, DefaultPort_ { defaultPort }
	, Model_ { new QStandardItemModel { this } }
	{
		Model_->setHorizontalHeaderLabels ({ tr ("Host"), tr ("Port") });
		Reload ();
		Settings_->RegisterObject ("ListenAddresses", this, "handleSettingChanged");
	}

	void ListenAddresses::RegisterTypes ()
	{
		qRegisterMetaType<Util::AddrList_t> ("Velnor::Util::AddrList_t");
		qRegisterMetaTypeStreamOperators<Util::AddrList_t> ("Velnor::Util::AddrList_t");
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

	void ListenAddresses::handleSettingChanged ()
	{
		Reload ();
		emit addressesChanged ();
	}

	void ListenAddresses::Reload ()
	{
		const auto& value = Settings_->Property ("ListenAddresses",
				QVariant::fromValue (Util::GetLocalAddresses (DefaultPort_)));

		Model_->removeRows (0, Model_->rowCount ());
		for (const auto& [host, port] : value.value<Util::AddrList_t> ())
		{
			QList<QStandardItem*> row { new QStandardItem { host }, new QStandardItem { port } };
			for (const auto item : row)
				item->setEditable (false);
			Model_->appendRow (row);
		}
	}
}
