// The command line a restart passes on, from arbitrary argument lists (arguments separated
// by NUL bytes, UTF-8): without the restart option it still parses, has no restart option
// and keeps every other option with its values.
#include <cstdlib>
#include <optional>
#include <QByteArray>
#include <QStringList>
#include <shell/commandline.h>
#include "../fuzzsupport.h"

namespace po = boost::program_options;

namespace
{
	std::optional<po::variables_map> Parse (const QStringList& args)
	{
		try
		{
			auto visible = Velnor::CommandLine::MakeVisibleDescription ();
			return Velnor::CommandLine::Parse (Velnor::CommandLine::ToWide (args), visible);
		}
		catch (const po::error&)
		{
		}
		catch (const std::logic_error&)
		{
			// A non-ASCII short option name that the parser splits inside its bytes.
		}
		return {};
	}

	// The value of an option as text, for the types the options have.
	std::wstring Text (const po::variable_value& value)
	{
		const auto& any = value.value ();
		if (const auto str = boost::any_cast<std::string> (&any))
			return { str->begin (), str->end () };
		if (const auto wstr = boost::any_cast<std::wstring> (&any))
			return *wstr;
		std::wstring result;
		if (const auto list = boost::any_cast<std::vector<std::string>> (&any))
			for (const auto& item : *list)
				result += std::wstring { item.begin (), item.end () } + L'\n';
		if (const auto wlist = boost::any_cast<std::vector<std::wstring>> (&any))
			for (const auto& item : *wlist)
				result += item + L'\n';
		return result;
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto& args = Velnor::Fuzz::SplitArguments (data, size);
	const auto& map = Parse (args);
	if (!map)
		return 0;

	const auto& kept = Velnor::CommandLine::WithoutOption (args, "restart");
	const auto& keptMap = Parse (kept);
	if (!keptMap || keptMap->count ("restart"))
		std::abort ();

	for (const auto& [key, value] : *map)
		if (key != "restart" && (!keptMap->count (key) || Text (keptMap->at (key)) != Text (value)))
			std::abort ();
	for (const auto& [key, value] : *keptMap)
		if (!map->count (key))
			std::abort ();
	return 0;
}
