#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include "itemtypes.h"
#include "xdgconfig.h"

namespace Velnor::Util::XDG
{
	/** The directories that hold desktop entries of these kinds.
	 *
	 * root is put before every directory (empty: the file system's root).
	 */
	UTIL_XDG_API QSet<QString> ToPaths (const QList<Type>& types, const QString& root = {});

	/** The first existing pixmap of that name in the pixmap and "hicolor" directories.
	 */
	UTIL_XDG_API QPixmap GetAppPixmap (const QString& name, const QString& root = {});

	UTIL_XDG_API QIcon GetAppIcon (const QString& name, const QString& root = {});
}
