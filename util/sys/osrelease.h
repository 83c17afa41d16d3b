#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include "sysconfig.h"
#include "sysinfo.h"

/** Readers of the Linux distribution's own descriptions. The /etc root and the command are
 * parameters, so that tests can use a fake root and command.
 */
namespace Velnor::Util::SysInfo
{
	/** Parses os-release contents: KEY=VALUE lines with shell-style quoting ('...', "..."
	 * with \-escapes, or an unquoted value); comments and malformed lines are skipped.
	 */
	UTIL_SYS_API QHash<QString, QString> ParseOsRelease (const QByteArray& contents);

	/** "PRETTY_NAME" of the contents if it is not empty, otherwise "NAME", a blank and
	 * "VERSION".
	 */
	UTIL_SYS_API QString DescribeOsRelease (const QByteArray& contents);

	/** The description in etcRoot/os-release, or a null string if there is no such file.
	 */
	UTIL_SYS_API QString ReadOsRelease (const QString& etcRoot = QStringLiteral ("/etc"));

	/** The text of a release file: at most its first 1024 bytes, up to the first NUL byte,
	 * as UTF-8, trimmed.
	 */
	UTIL_SYS_API QString ParseReleaseFileText (const QByteArray& head);

	/** The description from the first release file found below etcRoot (Mandrake,
	 * Debian, Gentoo, ... Red Hat, in this order), or a null string.
	 */
	UTIL_SYS_API QString ReadReleaseFile (const QString& etcRoot = QStringLiteral ("/etc"));

	/** Runs the command through "/bin/sh -c" and answers its output without double
	 * quotes, trimmed, or a null string if it cannot be started or prints nothing.
	 *
	 * Waits up to timeoutMs for the start and for each piece of further output.
	 */
	UTIL_SYS_API QString QueryLsbDescription (const QString& command = QStringLiteral ("lsb_release -ds"),
			int timeoutMs = 30000);

	/** The distribution's description: os-release first, then the command, then the
	 * release files; "Linux" if none of them gives one.
	 */
	UTIL_SYS_API QString GetLinuxDescription (const QString& etcRoot = QStringLiteral ("/etc"),
			const QString& lsbCommand = QStringLiteral ("lsb_release -ds"));

	/** The record GetOSInfo() gives on Linux, with the description from the given sources.
	 */
	UTIL_SYS_API OSInfo GetLinuxOSInfo (const QString& etcRoot = QStringLiteral ("/etc"),
			const QString& lsbCommand = QStringLiteral ("lsb_release -ds"));
}
