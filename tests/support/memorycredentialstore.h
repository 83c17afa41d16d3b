#pragma once

#include <functional>
#include <QHash>
#include <util/db/credentialstore.h>

namespace Velnor::TestSupport
{
	/** A credential store in memory that can be made unavailable, and can wait in a
	 * nested event loop as a keyring does (one that asks to be unlocked, say).
	 */
	class MemoryCredentialStore : public Util::ICredentialStore
	{
		QHash<QString, QString> Secrets_;
		bool Available_ = true;
		std::function<bool ()> WaitUntil_;
	public:
		void SetAvailable (bool available);

		/** Every later call first runs a nested event loop until the condition holds
		 * (looked at every few milliseconds, for a minute at most); a null one waits no more.
		 */
		void SetWaitUntil (std::function<bool ()> condition);

		const QHash<QString, QString>& GetSecrets () const;

		Result Read (const QString& key) override;
		Result Write (const QString& key, const QString& secret) override;
		Result Remove (const QString& key) override;
	};
}
