#pragma once

#include <QSyntaxHighlighter>

namespace Velnor::Faltrane::CrashProcess
{
	/** Colours gdb's thread headers and frame lines: frame number, address, function
	 * name (scope and name apart) and source location.
	 */
	class Highlighter : public QSyntaxHighlighter
	{
	public:
		using QSyntaxHighlighter::QSyntaxHighlighter;
	protected:
		void highlightBlock (const QString& text) override;
	private:
		void HighlightFrame (const QString& text);
		void HighlightLocation (const QString& text, int from);
	};
}
