#pragma once

#include <QString>
#include "utilxsdconfig.h"

namespace Velnor::Util
{
	class BaseSettingsManager;
	class XmlSettingsDialog;

	/** Shows the settings of the description file in a window of its own.
	 *
	 * OK applies and Cancel discards the edits, then the window closes and
	 * is deleted with everything in it: the returned settings widget lives
	 * only until then.
	 */
	UTIL_XSD_API XmlSettingsDialog* OpenXSD (const QString& title,
			const QString& settingsFile, BaseSettingsManager *settings);
}
