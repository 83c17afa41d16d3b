// Input: the argument of /openurl as bytes. It either parses or throws ParseError; a
// pattern is never empty.
#include <cstdint>
#include <variant>
#include <QByteArray>
#include <fuzz/fuzzsupport.h>
#include <plugins/tolvek/orvelle/urlgrammar.h>

namespace Orv = Velnor::Tolvek::Orvelle;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const QByteArray arg { reinterpret_cast<const char*> (data), static_cast<int> (size) };
	try
	{
		const auto spec = Orv::UrlGrammar (arg);
		if (const auto pattern = std::get_if<std::string> (&spec))
			VELNOR_FUZZ_CHECK (!pattern->empty () && arg.startsWith ("rx "));
		if (const auto composite = std::get_if<Orv::UrlComposite> (&spec))
			VELNOR_FUZZ_CHECK (!composite->Pattern_ || !composite->Pattern_->empty ());
		if (std::holds_alternative<Orv::JustLast> (spec))
			VELNOR_FUZZ_CHECK (arg.isEmpty ());
	}
	catch (const Orv::ParseError&)
	{
	}
	return 0;
}
