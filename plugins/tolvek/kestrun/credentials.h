#pragma once

#include <optional>
#include <QString>
#include <interfaces/core/icoreproxy.h>

class QSettings;

namespace Velnor::Tolvek::Kestrun
{
	/** The account's access token and its secret.
	 */
	struct AccessPair
	{
		QString Token_;
		QString Secret_;
	};

	/** Keeps the access pair in the password storage, never in the settings.
	 */
	class Credentials
	{
		const ICoreProxy_ptr Proxy_;
		QSettings& Settings_;
	public:
		static const QString TokenKey;
		static const QString SecretKey;

		Credentials (ICoreProxy_ptr proxy, QSettings& settings);

		/** The stored pair. A pair left in clear text under "token" and
		 * "tokenSecret" of the settings is moved into the password storage;
		 * its keys go once the storage reads it back.
		 */
		std::optional<AccessPair> Load ();

		/** Replaces the stored pair.
		 */
		void Save (const AccessPair& pair);
	private:
		std::optional<AccessPair> ReadStored () const;
		void DropClearText (const AccessPair& pair);
	};
}
