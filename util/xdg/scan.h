/*
 * Declares helpers that list a directory's desktop files, group items by category and find an
 * icon.
 */
#pragma once

#include <QIcon>
#include <QStringList>
#include <interfaces/core/icoreproxy.h>
#include "itemtypes.h"

namespace Velnor::Util::XDG
{
	QStringList CollectDesktopFiles (const QString& dir);

	Cat2Items_t FindAndParse (const QList<Type>& types, const QString& root);

	QIcon GetIconDevice (ICoreProxy_ptr proxy, QString name, const QString& root);
}
