/*
 * Joins arguments into one line, quoting those that blanks or quotes would break.
 */
#include "commandline.h"

namespace Velnor::Faltrane
{
	namespace
	{
		bool NeedsQuotes (const QString& arg)
		{
			for (const auto ch : arg)
				if (ch.isSpace () || ch == '"')
					return true;
			return false;
		}
	}

	QString JoinCommand (const QStringList& args)
	{
		QStringList parts;
		for (auto arg : args)
		{
			if (arg.isEmpty ())
				continue;

			// For example, say "hi" becomes "say """hi"""".
			if (NeedsQuotes (arg))
				arg = '"' + arg.replace ('"', QLatin1String { "\"\"\"" }) + '"';
			parts << arg;
		}
		return parts.join (' ');
	}
}
