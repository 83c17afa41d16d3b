#include "requestparse.h"
#include <algorithm>

namespace Velnor::Fennory
{
	std::optional<RequestHead> ParseRequestHead (const QByteArray& head)
	{
		QList<QByteArray> lines;
		for (const auto& line : QByteArray { head }.replace ('\r', QByteArray {}).split ('\n'))
		{
			const auto& trimmed = line.trimmed ();
			if (!trimmed.isEmpty ())
				lines << trimmed;
		}
		if (lines.isEmpty ())
			return {};

		const auto& requestLine = lines.takeFirst ().split (' ');
		if (requestLine.size () < 2)
			return {};

		RequestHead result;
		result.Verb_ = requestLine.at (0).toLower ();
		result.Url_ = QUrl::fromEncoded (requestLine.at (1), QUrl::TolerantMode);

		for (const auto& line : lines)
		{
			const auto colon = line.indexOf (':');
			if (colon <= 0)
				return {};
			result.Headers_ [QString::fromUtf8 (line.left (colon))] =
					QString::fromUtf8 (line.mid (colon + 1).trimmed ());
		}
		return result;
	}

	namespace
	{
		std::optional<qint64> ToPosition (const QString& text)
		{
			bool ok = false;
			const auto value = text.trimmed ().toLongLong (&ok);
			if (!ok || value < 0)
				return {};
			return value;
		}

		std::optional<Range_t> ParsePart (const QString& part, qint64 size)
		{
			const auto dash = part.indexOf ('-');
			if (dash < 0)
				return {};

			const auto& first = part.left (dash).trimmed ();
			const auto& last = part.mid (dash + 1).trimmed ();
			if (!first.isEmpty ())
			{
				const auto start = ToPosition (first);
				if (!start || *start >= size)
					return {};
				auto end = size - 1;
				if (!last.isEmpty ())
				{
					const auto given = ToPosition (last);
					if (!given)
						return {};
					end = std::min (*given, size - 1);
				}
				if (end < *start)
					return {};
				return Range_t { *start, end };
			}

			const auto count = ToPosition (last);
			if (!count || !*count || !size)
				return {};
			return Range_t { std::max<qint64> (size - *count, 0), size - 1 };
		}
	}

	RangeList_t ParseRanges (const QString& header, qint64 size)
	{
		auto value = header;
		const auto eq = value.indexOf ('=');
		if (eq >= 0)
			value = value.mid (eq + 1);
		const auto semicolon = value.indexOf (';');
		if (semicolon >= 0)
			value = value.left (semicolon);

		RangeList_t ranges;
		for (const auto& part : value.split (',', Qt::SkipEmptyParts))
			if (const auto range = ParsePart (part, size))
				ranges << *range;

		std::sort (ranges.begin (), ranges.end ());
		RangeList_t merged;
		for (const auto& range : ranges)
			if (!merged.isEmpty () && range.first <= merged.last ().second + 1)
				merged.last ().second = std::max (merged.last ().second, range.second);
			else
				merged << range;

		if (merged.size () > MaxRanges ||
				(merged.size () == 1 && merged.first () == Range_t { 0, size - 1 }))
			return {};
		return merged;
	}

	QStringList ParseAcceptLanguage (const QString& header)
	{
		auto parts = header.split (',');
		parts.removeAll ("*");
		for (auto& part : parts)
		{
			const auto semicolon = part.indexOf (';');
			if (semicolon >= 0)
				part = part.left (semicolon);
			part = part.trimmed ();
		}
		if (!parts.contains ("en"))
			parts << "en";
		return parts;
	}

	QString MimeToCssClass (QString mime)
	{
		for (const auto ch : { '/', '-', '.', '+' })
			mime.replace (ch, '_');
		return mime;
	}

	bool AcceptsDeflate (const QString& acceptEncoding)
	{
		const auto& codings = acceptEncoding.split (',');
		return std::any_of (codings.begin (), codings.end (),
				[] (const QString& coding)
				{
					return !coding.trimmed ().compare ("deflate", Qt::CaseInsensitive);
				});
	}
}
