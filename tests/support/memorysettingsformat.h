#pragma once

#include <QSettings>

namespace Velnor::TestSupport
{
	/** A settings format whose stores live in the process's memory, one per file name:
	 * a store reads back what was written to it, and its file on disk holds only the
	 * serial number of the last write.
	 * Registered once; every call gives the same format.
	 */
	QSettings::Format GetMemorySettingsFormat ();

	/** Puts the files of the format's stores into a fresh directory in memory (/dev/shm
	 * where it can be written), so that the syncs of QSettings cost no disk writes.
	 */
	void PlaceMemorySettings ();
}
