/*
 * Turns the data of a caught signal into the exception text of the crash report, written piece by
 * piece through a SignalSafeWriter into the caller's buffer. Instruction address and access kind
 * come from the saved x86-64 registers; on other processors both sources read as 0.
 */
#include "exceptiontext.h"
#include "signalsafewriter.h"
#include <unistd.h>

namespace Velnor::Faltrane
{
	namespace
	{
		// Bits of the x86 page fault error code.
		constexpr uint64_t PageFaultWrite = 1 << 1;
		constexpr uint64_t PageFaultInstructionFetch = 1 << 4;

		uint64_t GetErrorCode (const ucontext_t& context)
		{
#if defined (__x86_64__)
			return static_cast<uint64_t> (context.uc_mcontext.gregs [REG_ERR]);
#else
			(void) context;
			// With 0, GetAccessKind answers "Read".
			return 0;
#endif
		}

		const char* GetAccessKind (uint64_t errorCode)
		{
			// The fetch bit is tested first and wins over the write bit: 0x14 gives "DEP
			// violation", 0x6 "Write", 0x4 "Read".
			if (errorCode & PageFaultInstructionFetch)
				return "DEP violation";
			return errorCode & PageFaultWrite ? "Write" : "Read";
		}
	}

	bool IsSentByOtherProcess (const siginfo_t& info)
	{
		const auto sent = info.si_code == SI_USER || info.si_code == SI_QUEUE || info.si_code == SI_TKILL;
		// abort () also arrives as SI_TKILL, but with the process's own pid, so it does not count
		// as sent. The code is tested first because si_pid has a meaning just for such codes.
		return sent && info.si_pid != getpid ();
	}

	uintptr_t GetFaultingInstruction (const ucontext_t& context)
	{
#if defined (__x86_64__)
		return static_cast<uintptr_t> (context.uc_mcontext.gregs [REG_RIP]);
#else
		(void) context;
		return 0;
#endif
	}

	size_t BuildExceptionText (int signal, const siginfo_t& info, const ucontext_t& context,
			const char *module, long threadId, char *buffer, size_t size)
	{
		SignalSafeWriter writer { buffer, size };
		writer.Append ("Code: 0x");
		writer.AppendHex (static_cast<uint32_t> (signal));
		writer.Append ("\nAddress: 0x");
		writer.AppendHex (GetFaultingInstruction (context));
		if (module && *module)
		{
			writer.Append (" (Crashed module: ");
			writer.Append (module);
			writer.AppendChar (')');
		}
		writer.Append ("\nFlags: 0x");
		// The cast to 32 bits keeps a negative code at eight digits: SI_TKILL, -6, becomes
		// "fffffffa".
		writer.AppendHex (static_cast<uint32_t> (info.si_code));
		writer.Append ("\nThread ID: 0x");
		writer.AppendHex (static_cast<uint64_t> (threadId));
		writer.AppendChar ('\n');

		if (IsSentByOtherProcess (info))
		{
			writer.Append ("sent by process ");
			writer.AppendDecimal (static_cast<int64_t> (info.si_pid));
			writer.AppendChar ('\n');
		}
		else if (signal == SIGSEGV || signal == SIGBUS)
		{
			writer.Append (GetAccessKind (GetErrorCode (context)));
			writer.Append (" to/from address 0x");
			writer.AppendHex (reinterpret_cast<uintptr_t> (info.si_addr));
			writer.Append (" \n");
		}
		return writer.Length ();
	}
}
