#pragma once

#include <cstddef>
#include <cstdint>
#include <csignal>
#include <ucontext.h>

namespace Velnor::Faltrane
{
	/** The address of the faulting instruction in a signal's context. */
	uintptr_t GetFaultingInstruction (const ucontext_t& context);

	/** Whether the signal came from kill (), sigqueue () or tgkill () of another process. */
	bool IsSentByOtherProcess (const siginfo_t& info);

	/** Builds the exception text of a fault into the buffer, without allocating:
	 *
	 * "Code: 0x<signal>\nAddress: 0x<instruction>[ (Crashed module: <module>)]\n"
	 * "Flags: 0x<si_code>\nThread ID: 0x<thread>\n", all numbers in lower-case
	 * hexadecimal; for SIGSEGV and SIGBUS then the kind of access from the page
	 * fault's error code ("DEP violation" for an instruction fetch, else "Write" or
	 * "Read"), " to/from address 0x", the faulting address, a blank and "\n".
	 *
	 * A signal sent by another process gets "sent by process <pid>\n" instead of the
	 * access line. An empty module is left out.
	 *
	 * @return the length of the text.
	 */
	size_t BuildExceptionText (int signal, const siginfo_t& info, const ucontext_t& context,
			const char *module, long threadId, char *buffer, size_t size);
}
