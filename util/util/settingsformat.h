#pragma once

#include <QByteArray>
#include <QSettings>
#include "utilconfig.h"

class QIODevice;

namespace Velnor::Util
{
	/** The format of every settings store of the program: the INI text that Qt's IniFormat
	 * reads and writes (the same file name, the same bytes for the same keys), with a writer
	 * that reports a store as written only when every byte of it has reached the file.
	 *
	 * QSettings writes a store to a temporary file and renames it over the old one when
	 * the writer succeeds; IniFormat's writer leaves the last buffered bytes to the file's
	 * close, whose failure (a full disk) goes unnoticed, so the old store is replaced by an
	 * empty or cut one. This writer flushes and checks the size of the file itself: a failed
	 * write leaves the old store as it was and the settings' status AccessError.
	 *
	 * Its stores are named as QSettings' native format names them ("<application>.conf").
	 * Registered once, on the first call; safe to call from any thread.
	 */
	UTIL_API QSettings::Format GetSettingsFormat ();

	/** The same format for the stores named as IniFormat names them ("<application>.ini"). */
	UTIL_API QSettings::Format GetIniSettingsFormat ();

	/** The INI text of the keys, as IniFormat writes it for a new store. */
	UTIL_API QByteArray WriteIniText (const QSettings::SettingsMap& map);

	/** The keys of the INI text, as IniFormat reads them. A stored variant that cannot be
	 * read safely (its counts announce more than its bytes hold) reads as an invalid value,
	 * with a warning naming the key and the store (the store's file name, if given).
	 */
	UTIL_API QSettings::SettingsMap ReadIniText (const QByteArray& text, const QString& store = {});

	/** Writes the data to the device and checks that all of it reached the file. */
	UTIL_API bool WriteCompletely (QIODevice& device, const QByteArray& data);
}
