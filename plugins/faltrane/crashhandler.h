#pragma once

#include <QString>

namespace Velnor::Faltrane
{
	/** What the crash handler passes to the report program, fixed before any fault. */
	struct CrashSetup
	{
		/** The report program's full path. */
		QString ReportProgram_;

		/** The crashed program's path and version. */
		QString AppPath_;
		QString Version_;

		/** The crashed program's arguments, joined by JoinCommand(). */
		QString Cmdline_;

		/** Runs in the handler right after the handling flag is set; for tests. */
		void (*HandlerHook_) () = nullptr;
	};

	/** The process-wide handler of the fatal signals SIGSEGV, SIGBUS, SIGILL and SIGFPE.
	 *
	 * On the faulting thread it builds the exception text, starts the report program
	 * with its standard channels on /dev/null and no other descriptor open, lets it
	 * (and gdb, its child) trace the process, waits for it and ends the process with
	 * ExitAfterReport. A fault while a report is being made, on any thread and in the
	 * handler itself, ends the process at once with ExitReentered. Everything the
	 * handler needs is prepared by Install: at the fault it allocates nothing and
	 * takes no lock.
	 */
	namespace CrashHandler
	{
		constexpr int ExitAfterReport = 255;
		constexpr int ExitReentered = 254;

		/** Prepares the report's arguments and environment, reserves an alternate
		 * signal stack for the calling thread and installs the handler.
		 *
		 * @return false when a handler is installed already or one of the actions
		 * cannot be set (nothing is left installed then).
		 */
		bool Install (const CrashSetup& setup);

		/** Restores the previous actions of the four signals and the calling
		 * thread's previous alternate stack. Nothing happens when none is installed.
		 */
		void Uninstall ();

		bool IsInstalled ();
	}
}
