#pragma once

#include <QCache>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>
#include <interfaces/ispellchecker.h>

namespace Velnor::Tolvek::Wendmark
{
	/** Underlines the misspelled words of a message editor's document, remembering
	 * the checker's verdict of each word while the words cached stay under
	 * MaxCachedChars characters.
	 */
	class Highlighter : public QSyntaxHighlighter
	{
		const QTextCharFormat Format_;
		const ISpellChecker_ptr Checker_;
		QCache<QString, bool> Cache_;
	public:
		static constexpr int MaxCachedChars = 51200;

		Highlighter (ISpellChecker_ptr checker, QTextDocument *document);

		/** The format of a misspelled word. */
		static QTextCharFormat MisspelledFormat ();
	protected:
		void highlightBlock (const QString& text) override;
	private:
		bool IsCorrect (const QString& word);
	};

	struct WordSpan
	{
		int Pos_;
		int Length_;
	};

	/** The position and length of every word of the text: a run of letters, digits,
	 * marks and underscores.
	 */
	QVector<WordSpan> FindWords (const QString& text);
}
