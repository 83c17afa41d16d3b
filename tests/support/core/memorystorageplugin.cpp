/*
 * Hands out one shared in-memory storage, which GetStorage () exposes even while RequestStorage ()
 * refuses it.
 */
#include "memorystorageplugin.h"

namespace Velnor::TestSupport
{
	bool MemoryStorage::HasKey (const QByteArray& key)
	{
		return Values_.contains (key);
	}

	QVariant MemoryStorage::Get (const QByteArray& key)
	{
		// A missing key gives an invalid QVariant; HasKey () tells it from a stored invalid one.
		return Values_.value (key);
	}

	void MemoryStorage::Set (const QByteArray& key, const QVariant& value)
	{
		// Counts writes, including those that repeat the same value.
		++SetCount_;
		Values_ [key] = value;
	}

	MemoryStoragePlugin::MemoryStoragePlugin (const QByteArray& id, const QString& name, QObject *parent)
	: FakePlugin { id, name, parent }
	{
	}

	MemoryStorage& MemoryStoragePlugin::GetStorage () const
	{
		return *Storage_;
	}

	IPersistentStorage_ptr MemoryStoragePlugin::RequestStorage ()
	{
		if (!Available_)
			return {};
		return Storage_;
	}
}
