// The core's command-line parser over arbitrary argument lists (arguments separated by
// NUL bytes, UTF-8).
#include <cstdlib>
#include <QByteArray>
#include <QStringList>
#include <shell/commandline.h>
#include "../fuzzsupport.h"

namespace po = boost::program_options;

namespace
{
	bool Parse (const QStringList& args, po::variables_map& map)
	{
		try
		{
			auto visible = Velnor::CommandLine::MakeVisibleDescription ();
			map = Velnor::CommandLine::Parse (Velnor::CommandLine::ToWide (args), visible);
			return true;
		}
		catch (const po::error&)
		{
			return false;
		}
		catch (const std::logic_error&)
		{
			// Boost splits a non-ASCII short option name inside its UTF-8 bytes and
			// then fails to convert them back: a rejected command line as well.
			return false;
		}
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto& args = Velnor::Fuzz::SplitArguments (data, size);

	po::variables_map map;
	const bool parsed = Parse (args, map);

	// The copy sent to a running instance parses the same way, with as many entities.
	const auto& forwarded = Velnor::CommandLine::MakeFileEntitiesAbsolute (args);
	po::variables_map forwardedMap;
	if (Parse (forwarded, forwardedMap) != parsed)
		std::abort ();
	if (!parsed)
		return 0;

	if (map.size () != forwardedMap.size ())
		std::abort ();
	const auto count = [] (const po::variables_map& m)
	{
		return m.count ("entity") ? m ["entity"].as<std::vector<std::wstring>> ().size () : 0;
	};
	if (count (map) != count (forwardedMap))
		std::abort ();

	return 0;
}
