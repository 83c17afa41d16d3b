#pragma once

#include <QIcon>
#include <QMutex>
#include "sysconfig.h"

namespace Velnor::Util
{
	/** The one lock around Qt's icon theme lookup in the process.
	 *
	 * QIcon::fromTheme and QIcon::hasThemeIcon share a process-wide cache without a
	 * lock of their own, and so do the theme name and search paths they read. Code that
	 * looks icons up by theme name, or changes the theme, from any thread holds this
	 * mutex meanwhile. It is not recursive.
	 */
	UTIL_SYS_API QMutex& GetIconThemeMutex ();

	/** QIcon::fromTheme under the lock above.
	 */
	UTIL_SYS_API QIcon GetThemeIconLocked (const QString& name);
}
