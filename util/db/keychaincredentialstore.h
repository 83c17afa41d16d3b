#pragma once

#include "credentialstore.h"

namespace Velnor::Util
{
	/** The credential store of the desktop session (the Secret Service through
	 * QtKeychain), without any insecure fallback.
	 */
	class UTIL_DB_API KeychainCredentialStore : public ICredentialStore
	{
		const QString Service_;
	public:
		/** Entries are kept under the service name.
		 */
		explicit KeychainCredentialStore (QString service);

		Result Read (const QString& key) override;
		Result Write (const QString& key, const QString& secret) override;
		Result Remove (const QString& key) override;
	};
}
