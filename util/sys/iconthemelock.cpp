/*
 * Runs icon theme lookups under one function-local mutex; a caller already holding it would
 * deadlock in the helper.
 */
#include "iconthemelock.h"

namespace Velnor::Util
{
	QMutex& GetIconThemeMutex ()
	{
		static QMutex mutex;
		return mutex;
	}

	QIcon GetThemeIconLocked (const QString& name)
	{
		QMutexLocker locker { &GetIconThemeMutex () };
		return QIcon::fromTheme (name);
	}
}
