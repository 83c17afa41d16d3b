#pragma once

#include <QHash>
#include <util/db/credentialstore.h>

namespace Velnor::TestSupport
{
	/** A credential store in memory that can be made unavailable.
	 */
	class MemoryCredentialStore : public Util::ICredentialStore
	{
		QHash<QString, QString> Secrets_;
		bool Available_ = true;
	public:
		void SetAvailable (bool available);

		const QHash<QString, QString>& GetSecrets () const;

		Result Read (const QString& key) override;
		Result Write (const QString& key, const QString& secret) override;
		Result Remove (const QString& key) override;
	};
}
