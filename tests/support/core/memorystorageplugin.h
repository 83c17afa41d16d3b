#pragma once

#include <QHash>
#include <QVariant>
#include <interfaces/ipersistentstorageplugin.h>
#include "fakeplugin.h"

namespace Velnor::TestSupport
{
	/** A persistent storage that keeps its values in memory.
	 */
	class MemoryStorage : public IPersistentStorage
	{
	public:
		QHash<QByteArray, QVariant> Values_;
		int SetCount_ = 0;

		bool HasKey (const QByteArray& key) override;
		QVariant Get (const QByteArray& key) override;
		void Set (const QByteArray& key, const QVariant& value) override;
	};

	/** A persistent-storage plug-in over one MemoryStorage. Its name decides
	 * its place in the plug-ins manager's order.
	 */
	class MemoryStoragePlugin : public FakePlugin
							  , public IPersistentStoragePlugin
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IPersistentStoragePlugin)

		const std::shared_ptr<MemoryStorage> Storage_ = std::make_shared<MemoryStorage> ();
	public:
		/** When false, RequestStorage () gives a null storage.
		 */
		bool Available_ = true;

		explicit MemoryStoragePlugin (const QByteArray& id = "org.Velnor.Tests.MemoryStorage",
				const QString& name = QStringLiteral ("Memory storage"),
				QObject *parent = nullptr);

		MemoryStorage& GetStorage () const;

		IPersistentStorage_ptr RequestStorage () override;
	};
}
