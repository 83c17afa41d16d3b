#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include "networkconfig.h"

namespace Velnor::Util
{
	/** Pairs of host address text and port text.
	 */
	using AddrList_t = QList<QPair<QString, QString>>;

	/** Registers AddrList_t as "Velnor::Util::AddrList_t" with Qt's stream operators.
	 *
	 * The type's functions then lie in this library, which stays loaded while settings
	 * that hold such lists exist, never in a plug-in that may be unloaded before them.
	 * AddressesModelManager::RegisterTypes, called after it, puts its own stream
	 * operators in place.
	 */
	UTIL_NETWORK_API void RegisterAddrListType ();

	/** Every interface address without scope identifier, plus the any-address.
	 */
	UTIL_NETWORK_API QList<QHostAddress> GetAllAddresses ();

	/** The machine's addresses in the private IPv4 networks, each with the port.
	 */
	UTIL_NETWORK_API AddrList_t GetLocalAddresses (int port);

	/** Whether the address lies in 10.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16.
	 */
	UTIL_NETWORK_API bool IsPrivateIPv4 (const QHostAddress& address);
}
