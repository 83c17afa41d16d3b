/*
 * Cleans a chunk of gdb output in one pass that remembers only whether the last kept line began a
 * frame.
 */
#include "gdboutput.h"
#include <algorithm>
#include <QList>

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		bool IsProgressLine (const QByteArray& line)
		{
			return !line.isEmpty () &&
					std::all_of (line.begin (), line.end (), [] (char c) { return c == '.'; });
		}
	}

	QStringList SplitGdbOutput (const QByteArray& chunk)
	{
		QList<QByteArray> kept;
		bool inFrame = false;
		for (const auto& line : chunk.trimmed ().split ('\n'))
		{
			if (IsProgressLine (line))
				continue;

			if (inFrame && line.size () >= 2 && line.at (0) == ' ')
			{
				auto& frame = kept.last ();
				// "bar (" and "    this=0x1)" become "bar (this=0x1)", while "a=1," and "    b=2"
				// need the blank to become "a=1, b=2".
				if (!frame.endsWith ('('))
					frame += ' ';
				frame += line.trimmed ();
				continue;
			}

			inFrame = line.startsWith ('#');
			kept << line.trimmed ();
		}

		QStringList result;
		result.reserve (kept.size ());
		for (const auto& line : kept)
			// QString::fromUtf8 stops at the first zero byte.
			result << QString::fromUtf8 (line);
		return result;
	}
}
