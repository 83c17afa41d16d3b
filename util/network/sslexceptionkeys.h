#pragma once

#include <QString>
#include "networkconfig.h"

class QUrl;

namespace Velnor::Util
{
	/** Remembered SSL decisions are keyed by a resource (scheme, host, port and
	 * path, without query and fragment) or by a host. The keys are encoded so
	 * that a settings store does not take their slashes for groups; everything
	 * that writes, reads or shows the keys uses these functions.
	 */

	/** The text of the URL as an SSL decision is about it: no query, no fragment,
	 * no user information.
	 */
	UTIL_NETWORK_API QString GetSslExceptionResource (const QUrl& url);

	/** The settings key of a resource text or a host.
	 */
	UTIL_NETWORK_API QString EncodeSslExceptionKey (const QString& resourceOrHost);

	/** The resource text or host of a settings key.
	 */
	UTIL_NETWORK_API QString DecodeSslExceptionKey (const QString& key);
}
