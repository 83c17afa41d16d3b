/*
 * Collects the machine's addresses from QNetworkInterface and narrows them down: GetLocalAddresses
 * filters the list of GetAllAddresses through IsPrivateIPv4 and adds the port as text.
 */
#include "addresses.h"
#include <QDataStream>
#include <QMetaType>
#include <QNetworkInterface>

namespace Velnor::Util
{
	void RegisterAddrListType ()
	{
		qRegisterMetaType<AddrList_t> ("Velnor::Util::AddrList_t");
		qRegisterMetaTypeStreamOperators<AddrList_t> ("Velnor::Util::AddrList_t");
	}

	QList<QHostAddress> GetAllAddresses ()
	{
		QList<QHostAddress> result;
		for (const auto& address : QNetworkInterface::allAddresses ())
			if (address.scopeId ().isEmpty ())
				result << address;

		// The any-address belongs to no interface and is added by hand. It is not of the plain
		// IPv4 protocol, so GetLocalAddresses leaves it out again.
		const QHostAddress any { QHostAddress::Any };
		if (!result.contains (any))
			result << any;
		return result;
	}

	bool IsPrivateIPv4 (const QHostAddress& address)
	{
		if (address.protocol () != QAbstractSocket::IPv4Protocol)
			return false;

		static const QList<QPair<QHostAddress, int>> networks
		{
			QHostAddress::parseSubnet ("10.0.0.0/8"),
			QHostAddress::parseSubnet ("172.16.0.0/12"),
			QHostAddress::parseSubnet ("192.168.0.0/16")
		};
		for (const auto& net : networks)
			if (address.isInSubnet (net))
				return true;
		return false;
	}

	AddrList_t GetLocalAddresses (int port)
	{
		AddrList_t result;
		for (const auto& address : GetAllAddresses ())
			if (IsPrivateIPv4 (address))
				result.append ({ address.toString (), QString::number (port) });
		return result;
	}
}
