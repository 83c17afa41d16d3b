/*
 * Colours each line on its own, with no state carried from one block to the next. A thread header
 * gets one colour throughout. A frame line is walked from left to right, and each step hands the
 * position it has reached to the next: number, address, name, and then the location, which is
 * searched for only behind the name.
 */
#include "highlighter.h"

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		QTextCharFormat MakeFormat (const char *color, bool bold = false)
		{
			QTextCharFormat format;
			format.setForeground (QColor { color });
			if (bold)
				format.setFontWeight (75);
			return format;
		}

		// The end of the word starting at pos: the next blank, or the end of the text.
		int WordEnd (const QString& text, int pos)
		{
			const auto blank = text.indexOf (' ', pos);
			return blank < 0 ? text.size () : blank;
		}
	}

	void Highlighter::highlightBlock (const QString& text)
	{
		if (text.startsWith ("Thread "))
			setFormat (0, text.size (), MakeFormat ("#B3925D"));
		else if (text.startsWith ('#'))
			HighlightFrame (text);
	}

	void Highlighter::HighlightFrame (const QString& text)
	{
		const auto numberEnd = WordEnd (text, 0);
		setFormat (0, numberEnd, MakeFormat ("#555555"));

		auto field = numberEnd;
		while (field < text.size () && text.at (field) == ' ')
			++field;

		const QString marker { "signal handler called" };
		const auto markerPos = text.indexOf (marker);
		// Such a frame has no function name to look for, so only the marker is coloured and the
		// walk ends here.
		if (markerPos > 0)
		{
			setFormat (markerPos, marker.size (), MakeFormat ("#E20800", true));
			return;
		}

		int nameStart = field;
		if (text.midRef (field).startsWith ("0x"))
		{
			const auto addressEnd = WordEnd (text, field);
			setFormat (field, addressEnd - field, MakeFormat ("#BBBBBB"));

			// "0x... in name (...)": the name follows the word after the address.
			const auto wordEnd = text.indexOf (' ', addressEnd + 1);
			if (addressEnd >= text.size () || wordEnd < 0)
				return;
			nameStart = wordEnd + 1;
		}
		else if (const auto to = text.indexOf (" to ", field); to >= 0)
			nameStart = to + 4;
		else if (const auto in = text.indexOf (" in ", field); in >= 0)
			nameStart = in + 4;

		const auto paren = text.indexOf ('(', nameStart);
		const auto nameEnd = paren < 0 ? text.size () : paren;
		// For "#1  Foo::bar (x=1)" nameStart is 4 and nameEnd 13, the parenthesis. The search
		// backwards from 11 finds "::" at 7, so the scope is 4 to 6 and the name starts at 9.
		// Starting two characters before nameEnd keeps the "::" inside the name.
		const auto scopeEnd = nameEnd - nameStart >= 2 ?
				text.lastIndexOf ("::", nameEnd - 2) :
				-1;
		if (scopeEnd < nameStart)
		{
			const auto wordEnd = WordEnd (text, nameStart);
			const auto unknown = text.midRef (nameStart).startsWith ("??");
			setFormat (nameStart, wordEnd - nameStart, MakeFormat (unknown ? "#E85752" : "#462886"));
			HighlightLocation (text, wordEnd);
		}
		else
		{
			setFormat (nameStart, scopeEnd - nameStart, MakeFormat ("#008C00"));
			setFormat (scopeEnd + 2, nameEnd - scopeEnd - 2, MakeFormat ("#644A9B", true));
			HighlightLocation (text, nameEnd);
		}
	}

	void Highlighter::HighlightLocation (const QString& text, int from)
	{
		int start = -1;
		if (const auto at = text.indexOf (" at ", from); at >= 0)
			start = at + 4;
		else if (const auto fromPos = text.indexOf (" from ", from); fromPos >= 0)
			start = fromPos + 6;
		if (start < 0)
			return;

		// The last colon parts file and line: of "foo.cpp:3" only "foo.cpp" is coloured. A library
		// path has no line number, so a colon found before start belongs to the function name and
		// the colour runs to the end.
		auto end = text.lastIndexOf (':');
		if (end < start)
			end = text.size ();
		setFormat (start, end - start, MakeFormat ("#0057AE"));
	}
}
