#pragma once

#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTextStream>

namespace Velnor::Wendmark::Test
{
	/** Words of a UTF-8 .dic file made of letters only, every step-th entry.
	 */
	inline QStringList ReadEntries (const QString& dicPath, int step)
	{
		QFile file { dicPath };
		if (!file.open (QIODevice::ReadOnly))
			return {};
		QTextStream in { &file };
		in.setCodec ("UTF-8");
		in.readLine ();

		QStringList result;
		for (int i = 0; !in.atEnd (); ++i)
		{
			const auto& word = in.readLine ().section ('/', 0, 0).trimmed ();
			if (i % step || word.size () < 2)
				continue;
			if (std::all_of (word.begin (), word.end (), [] (QChar c) { return c.isLetter (); }))
				result << word;
		}
		return result;
	}

	/** A misspelling of the word, chosen by the index: two letters swapped, one dropped,
	 * one doubled, or one replaced by an umlaut or ß.
	 */
	inline QString Misspell (QString word, int index)
	{
		static const QString replacements = QStringLiteral ("äöüßeai");
		const int pos = (index * 7) % (word.size () - 1);
		switch (index % 4)
		{
		case 0:
			{
				const QChar first = word [pos];
				word [pos] = word [pos + 1];
				word [pos + 1] = first;
			}
			break;
		case 1:
			word.remove (pos, 1);
			break;
		case 2:
			word.insert (pos, word [pos]);
			break;
		default:
			word [pos + 1] = replacements [index % replacements.size ()];
			break;
		}
		return word;
	}

	/** At least the given number of distinct words: entries and misspellings of them.
	 */
	inline QStringList MakeWordList (const QString& dicPath, int count, int step = 3)
	{
		const auto& entries = ReadEntries (dicPath, step);
		QStringList result;
		QSet<QString> seen;
		// A further round of misspellings (other positions and kinds) while words lack.
		for (int round = 0; round < 4 && result.size () < count; ++round)
			for (int i = 0; i < entries.size () && result.size () < count; ++i)
			{
				for (const auto& word : { entries [i], Misspell (entries [i], i + round * 5) })
					if (!seen.contains (word))
					{
						seen << word;
						result << word;
					}
			}
		return result;
	}
}
