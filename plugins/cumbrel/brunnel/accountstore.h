#pragma once

#include <memory>
#include <QList>
#include <QStringList>
#include "account.h"

namespace Velnor::Util
{
	class ICredentialStore;
}

namespace Velnor::Cumbrel::Brunnel
{
	/** The stored accounts: their records in the INI store "<application>_CBRM_DB_Accounts"
	 * (array "Accounts", key "SerializedData"), their tokens in the credential store
	 * under the account IDs.
	 */
	class AccountStore
	{
		const std::shared_ptr<Util::ICredentialStore> Credentials_;
	public:
		explicit AccountStore (std::shared_ptr<Util::ICredentialStore> credentials);

		/** The application name of the records' store. */
		static QString GetStoreName ();

		struct Loaded
		{
			QList<Account_ptr> Accounts_;
			/** Whether a record carried a token: the records should be written again. */
			bool HadTokens_ = false;
		};

		/** The stored accounts in order, records of other versions skipped. An account whose
		 * record has no token gets the one of the credential store.
		 */
		Loaded Load (QObject *parentPlugin, const ServiceContext_ptr& context = {}) const;

		/** Gives each account's token to the credential store and writes the records.
		 * The names of the accounts whose token the store refused are returned; an
		 * account whose record carried its token keeps it there then.
		 *
		 * The list is taken as it is at the call: the store may wait in an event loop,
		 * where the caller's own list may change.
		 */
		QStringList Save (QList<Account_ptr> accounts) const;

		/** Removes the account's token from the credential store. */
		void ForgetToken (const Account& account) const;
	};
}
