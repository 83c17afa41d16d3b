#include "storage/storagebackend.h"

namespace Velnor
{
	SQLStorageBackend::SQLStorageBackend (QObject *parent)
	: StorageBackend { parent }
	{
	}

	void SQLStorageBackend::Prepare ()
	{
	}
}
