/*
 * Describes the running operating system as an OSInfo record. GetOSInfo chooses the source at
 * compile time, the Windows version table or GetLinuxOSInfo, and GetOSName joins two fields of the
 * result into a line of text.
 */
#include "sysinfo.h"
#include <QSysInfo>
#include "osrelease.h"

namespace Velnor::Util::SysInfo
{
	OSInfo::OSInfo (const QString& arch, const QString& flavour,
			const QString& name, const QString& version)
	: OsName_ { name }
	, OsVersion_ { version }
	, OsFlavour_ { flavour }
	, CpuArch_ { arch }
	{
	}

	OSInfo::OSInfo (const QString& arch, const QString& name, const QString& version)
	: OSInfo { arch, name, name, version }
	{
	}

	OSInfo GetWindowsOSInfo (int winVersion)
	{
		QString version;
		switch (winVersion)
		{
		case 0x0002:
			version = "95";
			break;
		case 0x0003:
			version = "98";
			break;
		case 0x0004:
			version = "Me";
			break;
		case 0x000f:
			version = "9x/Me";
			break;
		case 0x0010:
			version = "NT 4.x";
			break;
		case 0x0020:
			version = "2000";
			break;
		case 0x0030:
			version = "XP";
			break;
		case 0x0040:
			version = "2003";
			break;
		case 0x0080:
			version = "Vista";
			break;
		case 0x0090:
			version = "7";
			break;
		case 0x00a0:
			version = "8";
			break;
		case 0x00b0:
			version = "8.1";
			break;
		case 0x00c0:
			version = "10";
			break;
		case 0x00f0:
			version = "NT-based";
			break;
		default:
			// Three strings select the shorter constructor, so the flavour becomes "Unknown OS" as
			// well.
			return { "Unknown arch", "Unknown OS", "Unknown version" };
		}

		// The architecture is a fixed text here, not queried from the system.
		return { "x86_64", "Windows", version };
	}

	OSInfo GetOSInfo ()
	{
#ifdef Q_OS_WIN
		return GetWindowsOSInfo (QSysInfo::WindowsVersion);
#else
		return GetLinuxOSInfo ();
#endif
	}

	QString GetOSName ()
	{
		const auto& info = GetOSInfo ();
		// Gives "Windows 10" for the table entry "10".
		return info.OsName_ + ' ' + info.OsVersion_;
	}
}
