#pragma once

#include <QString>
#include "dbconfig.h"

namespace Velnor::Util
{
	/** A per-user store of secrets, such as the operating system's keyring.
	 *
	 * Calls are synchronous. A store that cannot be reached reports Unavailable
	 * with a reason: it never keeps the secret somewhere less safe.
	 */
	class UTIL_DB_API ICredentialStore
	{
	public:
		enum class Status
		{
			Ok,
			NotFound,
			Unavailable
		};

		struct Result
		{
			Status Status_ = Status::Ok;
			/** The secret read; empty for writes and failures.
			 */
			QString Secret_;
			/** Why the store failed; empty on success.
			 */
			QString Error_;

			bool IsOk () const
			{
				return Status_ == Status::Ok;
			}
		};

		virtual ~ICredentialStore ();

		virtual Result Read (const QString& key) = 0;
		virtual Result Write (const QString& key, const QString& secret) = 0;
		virtual Result Remove (const QString& key) = 0;
	};
}
