#pragma once

#include <memory>
#include <QStringList>
#include "utilconfig.h"

class QSettings;

namespace Velnor::Util
{
	/** The user's files that QSettings reads for the organisation and application. */
	UTIL_API QStringList GetUserSettingsFiles (const QString& organization, const QString& application);

	/** Whether a file at the path can be opened for reading without blocking: nothing is
	 * there, or a regular file (symbolic links followed). A FIFO, a device or a directory is not.
	 */
	UTIL_API bool IsMissingOrRegularFile (const QString& path);

	/** Whether the store of the organisation and application can be read without blocking:
	 * each of its files is missing or a regular file. Anything else (a FIFO, a device, a
	 * directory) is refused with a warning, given once per file.
	 */
	UTIL_API bool CanOpenSettingsStore (const QString& organization, const QString& application);

	/** The store of the organisation and application in the program's settings format
	 * (GetSettingsFormat ()), or an empty one that writes nowhere if CanOpenSettingsStore
	 * refuses it. An empty organisation is "Unknown Organization", as in QSettings.
	 * The caller owns the object.
	 */
	UTIL_API QSettings* NewSettingsStore (const QString& organization, const QString& application);

	/** NewSettingsStore () in a unique pointer. */
	UTIL_API std::unique_ptr<QSettings> OpenSettingsStore (const QString& organization, const QString& application);
}
