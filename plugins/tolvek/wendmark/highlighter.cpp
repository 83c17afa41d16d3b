/*
 * Finds the words of a text block and underlines those the spell checker rejects. highlightBlock
 * takes spans from FindWords, skips words of length one and asks IsCorrect about the rest, which
 * consults the checker only when the cache has no verdict.
 */
#include "highlighter.h"

namespace Velnor::Tolvek::Wendmark
{
	namespace
	{
		bool IsWordChar (QChar c)
		{
			return c.isLetterOrNumber () || c.isMark () || c == '_';
		}
	}

	QVector<WordSpan> FindWords (const QString& text)
	{
		QVector<WordSpan> result;
		int start = -1;
		// Goes one step past the end to close a word that reaches it: "ab c" gives {0, 2} and {3,
		// 1}.
		for (int i = 0; i <= text.size (); ++i)
		{
			const bool inWord = i < text.size () && IsWordChar (text.at (i));
			if (inWord && start < 0)
				start = i;
			else if (!inWord && start >= 0)
			{
				result.append ({ start, i - start });
				start = -1;
			}
		}
		return result;
	}

	Highlighter::Highlighter (ISpellChecker_ptr checker, QTextDocument *document)
	: QSyntaxHighlighter { document }
	, Format_ { MisspelledFormat () }
	, Checker_ { std::move (checker) }
	, Cache_ { MaxCachedChars }
	{
	}

	QTextCharFormat Highlighter::MisspelledFormat ()
	{
		QTextCharFormat format;
		format.setUnderlineColor (Qt::red);
		format.setUnderlineStyle (QTextCharFormat::SpellCheckUnderline);
		return format;
	}

	void Highlighter::highlightBlock (const QString& text)
	{
		// Each word is marked where it stands: the same letters inside a longer word
		// are another word.
		for (const auto& word : FindWords (text))
		{
			if (word.Length_ == 1)
				continue;
			if (!IsCorrect (text.mid (word.Pos_, word.Length_)))
				setFormat (word.Pos_, word.Length_, Format_);
		}
	}

	bool Highlighter::IsCorrect (const QString& word)
	{
		if (const auto cached = Cache_.object (word))
			return *cached;

		const bool correct = Checker_->IsCorrect (word);
		// The cache owns the value and may delete it at once if the word exceeds the limit, so the
		// local copy is returned.
		Cache_.insert (word, new bool { correct }, word.size ());
		return correct;
	}
}
