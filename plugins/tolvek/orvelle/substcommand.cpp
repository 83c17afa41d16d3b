/*
 * Works out the message /subst sends, after splitting the typed text into pattern, replacement and
 * message. The result's length is computed before the replacement is made, so an oversized result
 * is refused without being built.
 */
#include "substcommand.h"
#include <QObject>
#include <interfaces/tolvek/iprovidecommands.h>

namespace Velnor::Tolvek::Orvelle
{
	namespace
	{
		// The occurrences QString::replace replaces: from the left, none overlapping.
		qint64 CountReplaced (const QString& message, const QString& pattern)
		{
			qint64 count = 0;
			// The pattern must not be empty, or pos would stay put and the loop would not end;
			// Subst checks that first.
			for (int pos = message.indexOf (pattern); pos != -1; pos = message.indexOf (pattern, pos + pattern.size ()))
				++count;
			return count;
		}
	}

	QString Subst (IProxyObject*, ICLEntry*, const QString& text)
	{
		// From two line breaks on, the parts are separated by lines, so pattern and replacement
		// may hold spaces.
		const QString sep = text.count ('\n') < 2 ? " " : "\n";
		const auto& pattern = text.section (sep, 1, 1);
		const auto& replacement = text.section (sep, 2, 2);
		auto message = text.section (sep, 3);

		if (pattern.isEmpty ())
			throw CommandException { QObject::tr ("There is nothing to replace: the pattern is empty.") };

		// Replacing "a" by "bbb" in "aa" gives 2 + 2 * (3 - 1) = 6. The 64-bit count keeps the
		// product from overflowing an int.
		const auto length = message.size () +
				CountReplaced (message, pattern) * (replacement.size () - pattern.size ());
		if (length > MaxSubstLength)
			throw CommandException { QObject::tr ("The substitution would make a message of %1 characters, "
						"more than the %2 a message may have; nothing was sent.")
					.arg (length)
					.arg (MaxSubstLength) };

		return message.replace (pattern, replacement, Qt::CaseSensitive);
	}
}
