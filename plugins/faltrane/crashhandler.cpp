/*
 * Turns a fatal signal into a report made by another program. Install() prepares arguments,
 * environment, a /dev/null descriptor and an alternate stack in one static state, and sets the
 * signal actions last. At a fault HandleFault() fills the state's fixed buffers, to which two of
 * the prepared arguments already point, and RunReport() forks, executes the program and waits for
 * it. Uninstall() goes the other way: first the actions, then the things they use.
 */
#include "crashhandler.h"
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QFile>
#include "exceptiontext.h"
#include "mapsscanner.h"
#include "signalsafewriter.h"

extern char **environ;

// AddressSanitizer's bookkeeping before a call that does not return (_exit) reads
// /proc/self/maps through stdio, allocating: the fault's road goes without it.
#define FALTRANE_NO_ASAN __attribute__ ((no_sanitize ("address")))

namespace Velnor::Faltrane::CrashHandler
{
	namespace
	{
		// The order ties this array to State::Previous_: entry i there is the former action of
		// entry i here.
		constexpr int Signals [] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT };
		constexpr size_t SignalCount = sizeof (Signals) / sizeof (Signals [0]);

		// A stack of its own lets the handler run even when the fault is an overflow of the
		// thread's normal stack.
		constexpr size_t AltStackSize = 256 * 1024;

		// Positions of the values formatted at the fault in the argument array.
		constexpr size_t SignalArg = 2;
		// The program is entry 0, "--signal" 1 and its value 2; counting on, "--exception-info" is
		// 11 and its value 12. An option put before them in Prepare() shifts these numbers.
		constexpr size_t ExceptionInfoArg = 12;

		/** Strings as the C arrays execve() takes, made before any fault. */
		class CStringArray
		{
			std::vector<std::string> Storage_;
			std::vector<char*> Pointers_;
		public:
			explicit CStringArray (std::vector<std::string> strings)
			: Storage_ { std::move (strings) }
			{
				// The pointers are taken once the strings have their final place; changing
				// Storage_ later would leave them dangling. The null entry after them ends the
				// array for execve().
				for (auto& string : Storage_)
					Pointers_.push_back (&string [0]);
				Pointers_.push_back (nullptr);
			}

			// A copy's pointers would still lead into the strings of the source.
			CStringArray (const CStringArray&) = delete;
			CStringArray& operator= (const CStringArray&) = delete;

			char** Get ()
			{
				return Pointers_.data ();
			}
		};

		struct Prepared
		{
			const std::string Program_;
			CStringArray Args_;
			CStringArray Environment_;

			Prepared (std::string program, std::vector<std::string> args, std::vector<std::string> environment)
			: Program_ { std::move (program) }
			, Args_ { std::move (args) }
			, Environment_ { std::move (environment) }
			{
			}
		};

		// Plain data only: it must stay usable while static objects are destroyed.
		struct State
		{
			// Set by the first fault and shared by all threads; an atomic flag is lock-free, so a
			// signal handler may use it.
			std::atomic_flag Handling_ = ATOMIC_FLAG_INIT;
			Prepared *Prepared_ = nullptr;
			void (*Hook_) () = nullptr;
			int DevNull_ = -1;

			struct sigaction Previous_ [SignalCount] {};

			void *AltStack_ = nullptr;
			stack_t PreviousAltStack_ {};

			char Signal_ [16] {};
			char Module_ [4096] {};
			char Text_ [8192] {};
			// Base64 makes 4 characters of 3 bytes: 8192 bytes need 4 * 2731 = 10924, and one more
			// leaves room for the ending zero.
			char ExceptionInfo_ [Base64Length (sizeof (Text_)) + 1] {};
		};

		State TheState;

		// A snapshot: variables changed after Install() do not reach the report program.
		std::vector<std::string> CopyEnvironment ()
		{
			std::vector<std::string> result;
			for (auto entry = environ; entry && *entry; ++entry)
				result.emplace_back (*entry);
			return result;
		}

		Prepared* Prepare (const CrashSetup& setup)
		{
			// The path goes to execve() in the file system's encoding, while the texts below are
			// UTF-8, as the report program reads them.
			const auto& program = QFile::encodeName (setup.ReportProgram_).toStdString ();
			std::vector<std::string> args
			{
				program,
				"--signal", {},
				"--pid", std::to_string (getpid ()),
				"--path", setup.AppPath_.toUtf8 ().toStdString (),
				"--version", setup.Version_.toUtf8 ().toStdString (),
				"--cmdline", setup.Cmdline_.toUtf8 ().toStdString (),
				"--exception-info", {}
			};
			const auto prepared = new Prepared { program, std::move (args), CopyEnvironment () };
			// These two values are known at the fault only, so their entries lead to static
			// buffers that the handler fills in place.
			prepared->Args_.Get () [SignalArg] = TheState.Signal_;
			prepared->Args_.Get () [ExceptionInfoArg] = TheState.ExceptionInfo_;
			return prepared;
		}

		// An alternate stack belongs to the calling thread alone. On failure AltStack_ stays null
		// and the handler runs on the thread's normal stack.
		void ReserveAltStack ()
		{
			const auto memory = mmap (nullptr, AltStackSize, PROT_READ | PROT_WRITE,
					MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
			if (memory == MAP_FAILED)
				return;

			stack_t stack {};
			stack.ss_sp = memory;
			stack.ss_size = AltStackSize;
			if (sigaltstack (&stack, &TheState.PreviousAltStack_))
			{
				munmap (memory, AltStackSize);
				return;
			}
			TheState.AltStack_ = memory;
		}

		void ReleaseAltStack ()
		{
			if (!TheState.AltStack_)
				return;

			// Only the thread that reserved it can give it up; on another one the
			// memory stays, since that thread may still use it.
			stack_t current {};
			if (sigaltstack (nullptr, &current) || current.ss_sp != TheState.AltStack_)
				return;

			// Where no alternate stack was set before, there is none to put back, and the current
			// one has to be switched off explicitly. Only after that may its memory be unmapped.
			auto previous = TheState.PreviousAltStack_;
			if ((previous.ss_flags & SS_DISABLE) || !previous.ss_sp)
				previous = { nullptr, SS_DISABLE, 0 };
			if (sigaltstack (&previous, nullptr))
				return;

			munmap (TheState.AltStack_, AltStackSize);
			TheState.AltStack_ = nullptr;
		}

		// Starts the report program and waits for it: no allocation, no lock.
		FALTRANE_NO_ASAN void RunReport ()
		{
			const auto prepared = TheState.Prepared_;
			if (!prepared)
				return;

			// Unlike fork(), _Fork() runs no pthread_atfork() handlers, which could allocate or
			// wait for a lock held at the fault.
			const pid_t child = _Fork ();
			if (child == 0)
			{
				// The signal mask survives execve(), so signals blocked in the faulting thread
				// would stay blocked in the report program.
				sigset_t none;
				sigemptyset (&none);
				sigprocmask (SIG_SETMASK, &none, nullptr);

				const int devNull = TheState.DevNull_;
				for (int fd = 0; fd < 3; ++fd)
					if (fd != devNull)
					{
						if (devNull >= 0)
							dup2 (devNull, fd);
						else
							close (fd);
					}
				// Comes after the loop, since it closes DevNull_ too when that is 3 or above.
				close_range (3, ~0U, 0);

				execve (prepared->Program_.c_str (), prepared->Args_.Get (), prepared->Environment_.Get ());
				// Reached when execve() fails; it leaves without the exit handlers copied from the
				// crashed process.
				_exit (127);
			}
			if (child < 0)
				return;

			// Under Yama's ptrace scope 1 only an ancestor may trace: gdb is the child's child.
			prctl (PR_SET_PTRACER, static_cast<unsigned long> (child), 0, 0, 0);
			// The wait keeps the crashed process in place for gdb; a signal that interrupts it
			// does not end it.
			while (waitpid (child, nullptr, 0) < 0 && errno == EINTR)
				;
		}

		FALTRANE_NO_ASAN void HandleFault (int signal, siginfo_t *info, void *context)
		{
			if (TheState.Handling_.test_and_set ())
				_exit (ExitReentered);

			if (TheState.Hook_)
				TheState.Hook_ ();

			// Each step feeds the next: the module name goes into the text, the text into its
			// Base64 form.
			const auto& ucontext = *static_cast<const ucontext_t*> (context);
			FindMappedFile (GetFaultingInstruction (ucontext), TheState.Module_, sizeof (TheState.Module_));
			const auto length = BuildExceptionText (signal, *info, ucontext, TheState.Module_,
					static_cast<long> (gettid ()), TheState.Text_, sizeof (TheState.Text_));
			EncodeBase64 (TheState.Text_, length, TheState.ExceptionInfo_, sizeof (TheState.ExceptionInfo_));
			SignalSafeWriter { TheState.Signal_, sizeof (TheState.Signal_) }.AppendDecimal (signal);

			RunReport ();
			_exit (ExitAfterReport);
		}

		// Takes a count so that a failed Install() puts back just the actions it had replaced.
		void RestoreActions (size_t count)
		{
			for (size_t i = 0; i < count; ++i)
				sigaction (Signals [i], &TheState.Previous_ [i], nullptr);
		}

		// Call it once the actions are restored: until then a fault would still use what is freed
		// here.
		void Discard ()
		{
			ReleaseAltStack ();
			if (TheState.DevNull_ >= 0)
				close (TheState.DevNull_);
			TheState.DevNull_ = -1;
			TheState.Hook_ = nullptr;
			delete std::exchange (TheState.Prepared_, nullptr);
		}
	}

	bool Install (const CrashSetup& setup)
	{
		if (TheState.Prepared_)
			return false;

		TheState.Prepared_ = Prepare (setup);
		TheState.Hook_ = setup.HandlerHook_;
		TheState.DevNull_ = open ("/dev/null", O_RDWR | O_CLOEXEC);
		TheState.Handling_.clear ();
		ReserveAltStack ();

		struct sigaction action {};
		action.sa_sigaction = &HandleFault;
		// SA_NODEFER leaves the signal unblocked in its own handler. A second fault there then
		// enters HandleFault() again and meets the flag, where a blocked one would make the kernel
		// kill the process.
		action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
		sigemptyset (&action.sa_mask);
		for (size_t i = 0; i < SignalCount; ++i)
			if (sigaction (Signals [i], &action, &TheState.Previous_ [i]))
			{
				// Action i was not set, so entries 0 to i - 1 are the ones to restore.
				RestoreActions (i);
				Discard ();
				return false;
			}
		return true;
	}

	void Uninstall ()
	{
		if (!TheState.Prepared_)
			return;

		RestoreActions (SignalCount);
		Discard ();
	}

	bool IsInstalled ()
	{
		// Prepared_ doubles as the mark of an installed handler.
		return TheState.Prepared_ != nullptr;
	}
}
