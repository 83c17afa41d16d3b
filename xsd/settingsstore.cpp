#include "settingsstore.h"
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QtDebug>

namespace Velnor
{
namespace Util
{
	namespace
	{
		// The files a warning was given for, so that a failing store warns once.
		class WarnedFiles
		{
			QMutex Mutex_;
			QSet<QString> Files_;
		public:
			bool Add (const QString& file)
			{
				QMutexLocker locker { &Mutex_ };
				if (Files_.contains (file))
					return false;
				Files_.insert (file);
				return true;
			}

			void Remove (const QString& file)
			{
				QMutexLocker locker { &Mutex_ };
				Files_.remove (file);
			}
		};

		WarnedFiles& FailedWrites ()
		{
			static WarnedFiles files;
			return files;
		}
	}

	bool CommitSettings (QSettings& settings)
	{
		settings.sync ();
		const auto& file = settings.fileName ();
		// A store refused as unreadable has been reported already.
		if (file.isEmpty ())
			return false;
		if (settings.status () == QSettings::NoError)
		{
			FailedWrites ().Remove (file);
			return true;
		}

		if (FailedWrites ().Add (file))
			qWarning () << "bool Velnor::Util::CommitSettings(QSettings&)"
					<< "cannot write the settings store"
					<< file
					<< (settings.status () == QSettings::AccessError ? "(access error)" : "(format error)");
		return false;
	}
}
}
