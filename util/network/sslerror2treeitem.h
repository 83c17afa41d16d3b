#pragma once

#include "networkconfig.h"

class QSslError;
class QTreeWidgetItem;

namespace Velnor::Util
{
	/** A two-column (label, value) tree describing the error and its
	 * certificate; the caller owns it.
	 */
	UTIL_NETWORK_API QTreeWidgetItem* SslError2TreeItem (const QSslError& error);
}
