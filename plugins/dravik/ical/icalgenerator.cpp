/*
 * Serialises tasks to iCalendar bytes in two passes. First TaskLines () builds unfolded lines,
 * with free text made into one line by EscapeText (); then AppendFolded () cuts them to length and
 * ends them with CR LF. Because folding comes last, the length limit counts the property name and
 * the escapes as well.
 */
#include "icalgenerator.h"
#include <interfaces/core/itagsmanager.h>

namespace Velnor::Dravik
{
	namespace
	{
		constexpr int MaxLineLength = 75;
		const auto DateFormat = QStringLiteral ("yyyyMMddTHHmmss");

		// Works on UTF-8 bytes: those of a multi-byte character never equal an ASCII one, so no
		// character is broken up.
		QByteArray EscapeText (const QByteArray& text)
		{
			QByteArray result;
			result.reserve (text.size ());
			for (int i = 0; i < text.size (); ++i)
			{
				const char ch = text.at (i);
				switch (ch)
				{
				case '\\':
				case ';':
				case ',':
					result += '\\';
					result += ch;
					break;
				case '\r':
					// CR LF is one line break, so its LF is skipped: "a", CR, LF, "b" becomes
					// a\nb, with one \n.
					if (i + 1 < text.size () && text.at (i + 1) == '\n')
						++i;
					result += "\\n";
					break;
				case '\n':
					result += "\\n";
					break;
				default:
					result += ch;
					break;
				}
			}
			return result;
		}

		QByteArray Text (const QString& text)
		{
			return EscapeText (text.toUtf8 ().trimmed ());
		}

		QByteArray FormatDate (const QDateTime& dt)
		{
			return dt.toLocalTime ().toString (DateFormat).toLatin1 ();
		}

		QList<QByteArray> TaskLines (const TodoItem& item, const ITagsManager& tags)
		{
			QList<QByteArray> lines;
			lines << "BEGIN:VTODO";
			lines << "DTSTAMP:" + FormatDate (item.GetCreated ()) + "Z";
			lines << "UID:" + item.GetID ().toUtf8 ();
			if (!item.GetDue ().isNull ())
				lines << "DUE:" + FormatDate (item.GetDue ());
			lines << "SUMMARY:" + Text (item.GetTitle ());
			if (!item.GetComment ().isEmpty ())
				lines << "COMMENT:" + Text (item.GetComment ());
			lines << "PERCENT-COMPLETE:" + QByteArray::number (item.GetPercentage ());

			const auto& tagIds = item.GetTagIDs ();
			if (!tagIds.isEmpty ())
			{
				// Names are escaped one by one before the join, so the separators stay bare:
				// "home" and "a,b" give home,a\,b.
				QList<QByteArray> names;
				for (const auto& id : tagIds)
					names << EscapeText (tags.GetTag (id).toUtf8 ());
				lines << "CATEGORIES:" + names.join (',');
			}
			lines << "END:VTODO";
			return lines;
		}

		// Byte counts: a fold may split a multi-byte character, the reader joins first.
		void AppendFolded (QByteArray& out, const QByteArray& line)
		{
			out += line.left (MaxLineLength);
			out += "\r\n";
			// The leading TAB takes one of the 75 bytes, so 74 are left: a 200-byte line comes out
			// as pieces of 75, 74 and 51.
			for (int pos = MaxLineLength; pos < line.size (); pos += MaxLineLength - 1)
			{
				out += '\t';
				out += line.mid (pos, MaxLineLength - 1);
				out += "\r\n";
			}
		}
	}

	QByteArray GenerateICal (const QList<TodoItem_ptr>& items, const ITagsManager& tags)
	{
		QList<QByteArray> lines
		{
			"BEGIN:VCALENDAR",
			"VERSION:2.0",
			"PRODID:-//Velnor//NONSGML Dravik//EN"
		};
		for (const auto& item : items)
			lines += TaskLines (*item, tags);
		lines << "END:VCALENDAR";

		QByteArray result;
		for (const auto& line : lines)
			AppendFolded (result, line);
		return result;
	}
}
