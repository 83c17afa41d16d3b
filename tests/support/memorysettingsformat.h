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

	/** Empties every store of the format. */
	void ClearMemorySettings ();
}
