#pragma once

#include <QAbstractSocket>
#include <QString>
#include "networkconfig.h"

namespace Velnor::Util
{
	/** A user-readable text of the socket error.
	 */
	UTIL_NETWORK_API QString GetSocketErrorString (QAbstractSocket::SocketError error);
}
