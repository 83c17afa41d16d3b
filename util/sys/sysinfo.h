#pragma once

#include <QString>
#include "sysconfig.h"

namespace Velnor::Util::SysInfo
{
	/** Which operating system the program runs on.
	 */
	struct UTIL_SYS_API OSInfo
	{
		/** Name of the system, e.g. "Windows" or the distribution's description.
		 */
		QString OsName_;

		QString OsVersion_;

		/** A more specific name of the system; equals the name where there is none.
		 */
		QString OsFlavour_;

		QString CpuArch_;

		OSInfo (const QString& arch, const QString& flavour,
				const QString& name, const QString& version);

		/** Sets the flavour to the name.
		 */
		OSInfo (const QString& arch, const QString& name, const QString& version);
	};

	/** The running system.
	 *
	 * On Linux: architecture and kernel version from the running kernel, flavour "Linux",
	 * name the distribution's description (see GetLinuxOSInfo()).
	 */
	UTIL_SYS_API OSInfo GetOSInfo ();

	/** The name, one blank and the version of GetOSInfo().
	 */
	UTIL_SYS_API QString GetOSName ();

	/** The record for one of Qt's Windows version values (QSysInfo::WinVersion).
	 *
	 * Values outside the table give the unknown record ("Unknown arch", "Unknown OS",
	 * "Unknown version").
	 */
	UTIL_SYS_API OSInfo GetWindowsOSInfo (int winVersion);
}
