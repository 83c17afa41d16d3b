/*
 * Turns a command line into a list of program and arguments in two passes. UnescapeString resolves
 * string escapes over the whole text, and SplitExec then gathers characters into the current
 * argument until a space outside quotes or the end closes it. The order matters: four backslashes
 * inside quotes become two and then one.
 */
#include "execcommand.h"
#include <QString>

namespace Velnor::Util::XDG
{
	namespace
	{
		QString UnescapeString (const QString& value)
		{
			QString result;
			result.reserve (value.size ());
			for (int i = 0; i < value.size (); ++i)
			{
				const auto c = value.at (i);
				if (c != '\\' || i + 1 == value.size ())
				{
					result += c;
					continue;
				}

				switch (value.at (i + 1).unicode ())
				{
				case 's':
					result += ' ';
					break;
				case 'n':
					result += '\n';
					break;
				case 't':
					result += '\t';
					break;
				case 'r':
					result += '\r';
					break;
				case '\\':
					result += '\\';
					break;
				default:
					// An unknown escape keeps its backslash, and the character after it is handled
					// in the next round.
					result += c;
					continue;
				}
				++i;
			}
			return result;
		}

		bool IsQuotedEscape (QChar c)
		{
			return c == '"' || c == '`' || c == '$' || c == '\\';
		}
	}

	std::optional<QStringList> SplitExec (const QString& exec)
	{
		const auto value = UnescapeString (exec);

		QStringList result;
		QString current;
		bool inArgument = false;
		// Whether the argument holds anything besides field codes.
		bool hasContent = false;

		auto finish = [&]
		{
			// A run of spaces adds nothing because inArgument is false there. A pair of quotes
			// with nothing inside gives an empty argument, while %f alone gives none.
			if (inArgument && hasContent)
				result << current;
			current.clear ();
			inArgument = false;
			hasContent = false;
		};

		for (int i = 0; i < value.size (); ++i)
		{
			const auto c = value.at (i);
			if (c == ' ')
			{
				finish ();
				continue;
			}

			inArgument = true;
			if (c == '"')
			{
				hasContent = true;
				bool closed = false;
				for (++i; i < value.size (); ++i)
				{
					const auto q = value.at (i);
					if (q == '"')
					{
						closed = true;
						break;
					}
					if (q == '\\' && i + 1 < value.size () && IsQuotedEscape (value.at (i + 1)))
						current += value.at (++i);
					else
						current += q;
				}
				if (!closed)
					return {};
			}
			else if (c == '%' && i + 1 < value.size ())
			{
				// Steps onto the code letter so that it is dropped as well: a%fb gives ab.
				if (value.at (++i) == '%')
				{
					current += '%';
					hasContent = true;
				}
			}
			else
			{
				current += c;
				hasContent = true;
			}
		}
		finish ();
		return result;
	}
}
