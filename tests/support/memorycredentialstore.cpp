#include "memorycredentialstore.h"

namespace Velnor::TestSupport
{
	namespace
	{
		const Util::ICredentialStore::Result Unavailable { Util::ICredentialStore::Status::Unavailable, {}, "store not available" };
	}

	void MemoryCredentialStore::SetAvailable (bool available)
	{
		Available_ = available;
	}

	const QHash<QString, QString>& MemoryCredentialStore::GetSecrets () const
	{
		return Secrets_;
	}

	Util::ICredentialStore::Result MemoryCredentialStore::Read (const QString& key)
	{
		if (!Available_)
			return Unavailable;
		const auto pos = Secrets_.constFind (key);
		if (pos == Secrets_.constEnd ())
			return { Status::NotFound, {}, "no such entry" };
		return { Status::Ok, *pos, {} };
	}

	Util::ICredentialStore::Result MemoryCredentialStore::Write (const QString& key, const QString& secret)
	{
		if (!Available_)
			return Unavailable;
		Secrets_ [key] = secret;
		return {};
	}

	Util::ICredentialStore::Result MemoryCredentialStore::Remove (const QString& key)
	{
		if (!Available_)
			return Unavailable;
		if (!Secrets_.remove (key))
			return { Status::NotFound, {}, "no such entry" };
		return {};
	}
}
