#pragma once

#include <memory>
#include <QByteArray>
#include <QVariant>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** A key-value store kept by a persistent-storage plug-in.
	 */
	class IPersistentStorage
	{
	public:
		virtual ~IPersistentStorage () {}

		virtual bool HasKey (const QByteArray& key) = 0;

		/** The stored value, or a null QVariant when the key has none.
		 */
		virtual QVariant Get (const QByteArray& key) = 0;

		virtual void Set (const QByteArray& key, const QVariant& value) = 0;
	};

	using IPersistentStorage_ptr = std::shared_ptr<IPersistentStorage>;

	class IPersistentStoragePlugin
	{
	public:
		virtual ~IPersistentStoragePlugin () {}

		/** The plug-in's storage; may be null.
		 */
		virtual IPersistentStorage_ptr RequestStorage () = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IPersistentStoragePlugin, VELNOR_IID_IPERSISTENTSTORAGEPLUGIN)
