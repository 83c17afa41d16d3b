#pragma once

#include <string>
#include <vector>
#include <boost/program_options.hpp>
#include <QStringList>

namespace Velnor::CommandLine
{
	/** Adds the visible options to visible and parses the arguments (without the
	 * program path) with them and the invisible "entity" option.
	 *
	 * Unknown options are ignored; every non-option argument is an "entity" value.
	 *
	 * @throws boost::program_options::error if the arguments are malformed, and
	 * std::logic_error if a value is no valid Unicode text.
	 */
	boost::program_options::variables_map Parse (const std::vector<std::wstring>& args,
			boost::program_options::options_description& visible);

	/** A description titled "Allowed options" with the library's default widths. */
	boost::program_options::options_description MakeVisibleDescription ();

	std::vector<std::wstring> ToWide (const QStringList& args);

	/** The arguments with every "entity" value that a receiver would read as a file
	 * (type "file", or no type and an existing file) made absolute against the current
	 * directory; everything else is kept as it is.
	 *
	 * Arguments the parser rejects are returned unchanged.
	 */
	QStringList MakeFileEntitiesAbsolute (const QStringList& args);

	/** The arguments without every occurrence of the long option key, in whatever
	 * spelling the parser took it (such as an abbreviation).
	 */
	QStringList WithoutOption (const QStringList& args, const std::string& key);
}
