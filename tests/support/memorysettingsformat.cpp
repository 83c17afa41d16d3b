/*
 * Backs a QSettings format with one process-wide table of settings maps keyed by file name, while
 * the device itself gets only a counter. QSettings reaches Read and Write through the registered
 * format, and one mutex guards both the table and the counter.
 */
#include "memorysettingsformat.h"
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>

namespace Velnor::TestSupport
{
	namespace
	{
		struct Stores
		{
			QMutex Lock_;
			QHash<QString, QSettings::SettingsMap> ByFile_;
			quint64 Writes_ = 0;
		};

		Stores& GetStores ()
		{
			static Stores stores;
			return stores;
		}

		QString FileName (QIODevice& device)
		{
			const auto file = qobject_cast<QFileDevice*> (&device);
			return file ? file->fileName () : QString {};
		}

		bool Read (QIODevice& device, QSettings::SettingsMap& map)
		{
			auto& stores = GetStores ();
			QMutexLocker locker { &stores.Lock_ };
			// A file name without an entry gives an empty map, and the read still succeeds.
			map = stores.ByFile_.value (FileName (device));
			return true;
		}

		bool Write (QIODevice& device, const QSettings::SettingsMap& map)
		{
			auto& stores = GetStores ();
			QMutexLocker locker { &stores.Lock_ };
			stores.ByFile_ [FileName (device)] = map;
			// QSettings reads no empty file, and rereads one whose size or time changed.
			const auto& serial = QByteArray::number (++stores.Writes_) + '\n';
			// All files share the counter: a first write to one stores "1", the next write to
			// another stores "2".
			return device.write (serial) == serial.size ();
		}
	}

	QSettings::Format GetMemorySettingsFormat ()
	{
		static const auto format = QSettings::registerFormat ("memory", &Read, &Write);
		return format;
	}

	void PlaceMemorySettings ()
	{
		// Being static, the directory outlives this call, and repeated calls set the same path
		// again.
		static const QTemporaryDir dir
		{
			QFileInfo { "/dev/shm" }.isWritable () ?
					QString { "/dev/shm/velnor-settings-XXXXXX" } :
					QDir::tempPath () + "/velnor-settings-XXXXXX"
		};
		for (const auto scope : { QSettings::UserScope, QSettings::SystemScope })
			QSettings::setPath (GetMemorySettingsFormat (), scope, dir.path ());
	}
}
