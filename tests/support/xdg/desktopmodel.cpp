/*
 * Parses desktop entries by matching whole lines against regular expressions. Parse collects
 * groups in file order, and SplitValue cuts the list values. The first line that fits no rule ends
 * the parsing, and what was read before it is kept.
 */
#include "desktopmodel.h"
#include <regex>
#include <string>
#include <vector>

namespace Velnor::Util::XDG::Model
{
	namespace
	{
		const std::regex Header { R"(^\[([a-zA-Z0-9 ]+)\]$)" };
		const std::regex Comment { "^#[^\r]*$" };
		const std::regex Entry { R"(^([a-zA-Z0-9-]+)(\[([a-zA-Z0-9@_-]+)\])? *= *([^\r]*)$)" };
		// Elements may not be empty, though one closing semicolon is allowed: "a;b;" passes,
		// "a;;b" does not.
		const std::regex Value { R"(^(\\;|[^;])+(;(\\;|[^;])+)*;?$)" };
		const std::regex Element { R"((\\;|[^;])+)" };

		QString Decode (const std::string& str)
		{
			return QString::fromUtf8 (str.data (), static_cast<int> (str.size ()));
		}

		QStringList SplitValue (const std::string& value)
		{
			QStringList result;
			// An escaped semicolon is tried first and so does not split: "a\;b;c" gives "a;b" and
			// "c".
			for (std::sregex_iterator i { value.begin (), value.end (), Element }, end; i != end; ++i)
			{
				auto element = i->str ();
				std::string unescaped;
				for (size_t pos = 0; pos < element.size (); ++pos)
					if (element [pos] == '\\' && pos + 1 < element.size () && element [pos + 1] == ';')
					{
						unescaped += ';';
						++pos;
					}
					else
						unescaped += element [pos];
				result << Decode (unescaped);
			}
			return result;
		}
	}

	DesktopParser::Group2Keys_t Parse (const QByteArray& data)
	{
		// Only complete lines count: what follows the last LF can never match.
		std::vector<std::string> lines;
		const std::string text { data.constData (), static_cast<size_t> (data.size ()) };
		size_t start = 0;
		for (size_t lf; (lf = text.find ('\n', start)) != std::string::npos; start = lf + 1)
			lines.push_back (text.substr (start, lf - start));

		QList<QPair<QString, DesktopParser::Key2Langs_t>> groups;
		bool inGroup = false;
		for (const auto& line : lines)
		{
			std::smatch match;
			if (std::regex_match (line, match, Header))
			{
				groups.append ({ Decode (match [1].str ()), {} });
				inGroup = true;
			}
			else if (std::regex_match (line, Comment))
				continue;
			else if (!inGroup)
				break;
			else if (line.empty ())
				continue;
			else if (std::regex_match (line, match, Entry))
			{
				const auto& value = match [4].str ();
				QStringList values;
				// An empty value still yields one element, a null string.
				if (value.empty ())
					values << QString {};
				else if (std::regex_match (value, Value))
					values = SplitValue (value);
				else
					break;

				const auto& lang = match [3].matched ? Decode (match [3].str ()) : QString {};
				groups.last ().second [Decode (match [1].str ())] [lang] = values;
			}
			else
				break;
		}

		DesktopParser::Group2Keys_t result;
		// A repeated group replaces the earlier one as a whole; their keys are not merged.
		for (const auto& group : groups)
			result [group.first] = group.second;
		return result;
	}
}
