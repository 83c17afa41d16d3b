#pragma once

#include <QModelIndexList>
#include <QObject>
#include <QVariantList>
#include <util/network/addresses.h>

class QStandardItemModel;
class QAbstractItemModel;

namespace Velnor::Util
{
	class BaseSettingsManager;
}

namespace Velnor::Fennory
{
	/** The listen addresses of the setting "ListenAddresses", shown as host and port rows.
	 *
	 * The default is every private IPv4 address of the machine with the default port.
	 * Rows added (with a port from 1024 to 65535) or removed in the settings page are stored;
	 * a change of the setting refreshes the rows and emits addressesChanged ().
	 */
	class ListenAddresses : public QObject
	{
		Q_OBJECT

		Util::BaseSettingsManager * const Settings_;
		const int DefaultPort_;
		QStandardItemModel * const Model_;
	public:
		ListenAddresses (Util::BaseSettingsManager *settings, int defaultPort, QObject *parent = nullptr);

		/** Registers the address list's type and its stream operators. */
		static void RegisterTypes ();

		QAbstractItemModel* GetModel () const;
		Util::AddrList_t GetAddresses () const;
	public slots:
		/** The data view's add request: values are the host and the port. */
		void addRequested (const QString& property, const QVariantList& values);
		/** The data view's remove request. */
		void removeRequested (const QString& property, const QModelIndexList& rows);
	private slots:
		void handleSettingChanged ();
	signals:
		void addressesChanged ();
	private:
		void Reload ();
		void Save (const Util::AddrList_t&);
	};
}
