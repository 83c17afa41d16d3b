#pragma once

#include <QObject>

namespace Velnor
{
	/** The core's store of site credentials.
	 */
	class StorageBackend : public QObject
	{
		Q_OBJECT
	public:
		using QObject::QObject;

		/** Creates what the store needs before first use.
		 */
		virtual void Prepare () = 0;
	};

	/** The SQLite store.
	 */
	class SQLStorageBackend : public StorageBackend
	{
		Q_OBJECT
	public:
		explicit SQLStorageBackend (QObject *parent = nullptr);

		void Prepare () override;
	};
}
