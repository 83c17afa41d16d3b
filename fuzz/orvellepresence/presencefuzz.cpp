// Input: the typed text as UTF-8, then custom status names separated by NUL bytes. The
// text is read as /presence and as /chatpresence; a text that does not match must be
// reported as a command failure, and a parsed account name may hold no line break.
#include <cstdint>
#include <variant>
#include <fuzz/fuzzsupport.h>
#include <interfaces/tolvek/iprovidecommands.h>
#include <plugins/tolvek/orvelle/presenceparser.h>

namespace Orv = Velnor::Tolvek::Orvelle;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static const auto handler = qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	Q_UNUSED (handler)

	auto args = Velnor::Fuzz::SplitArguments (data, size);
	const auto text = args.takeFirst ();
	for (const auto& [command, noAccount] : { std::pair { QString { "/presence" }, false },
			std::pair { QString { "/chatpresence" }, true } })
		try
		{
			const auto request = Orv::ParsePresence (command + text, command, args, noAccount);
			if (const auto name = std::get_if<std::string> (&request.Account_))
				VELNOR_FUZZ_CHECK (!noAccount && !name->empty () && name->find ('\n') == std::string::npos);
			if (noAccount)
				VELNOR_FUZZ_CHECK (std::holds_alternative<Orv::CurrentAccount> (request.Account_));
		}
		catch (const Velnor::Tolvek::CommandException& e)
		{
			VELNOR_FUZZ_CHECK (e.GetError ().startsWith ("Unable to parse `<em>"));
		}
	return 0;
}
