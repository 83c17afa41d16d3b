#pragma once

#include <QString>
#include <QtGlobal>

namespace Velnor::Faltrane::CrashProcess
{
	/** What the crash handler tells about the crashed process. */
	struct CrashCmdLine
	{
		int Signal_ = 0;
		quint64 PID_ = 0;
		QString AppPath_;
		QString Version_;

		/** The crashed program's arguments, in QProcess::splitCommand()'s quoting. */
		QString Cmdline_;

		/** The exception text, decoded from Base64. */
		QString ExInfo_;
	};

	/** Reads the record from the program's arguments.
	 *
	 * Unknown options are ignored. "--help", a missing required option or a malformed
	 * value print the help and end the process with exit code 3.
	 */
	CrashCmdLine ParseCommandLine (int argc, char **argv);
}
