/*
 * Turns the raw bytes of a request head, and the header values found in it, into typed data. One
 * scanner walks the lines and hands views of the parts to a visitor; the parser that fills a
 * RequestHead is such a visitor, so both accept and refuse the same heads. The functions for
 * ranges, languages and codings work on a single header value each, share no state and drop list
 * items they can't use instead of failing.
 */
#include "requestparse.h"
#include <algorithm>

namespace Velnor::Fennory
{
	RequestHeadVisitor::~RequestHeadVisitor () = default;

	namespace
	{
		// The space of QByteArray::trimmed.
		bool IsSpace (char ch)
		{
			return ch == ' ' || (ch >= '\t' && ch <= '\r');
		}

		std::string_view Trimmed (std::string_view bytes)
		{
			while (!bytes.empty () && IsSpace (bytes.front ()))
				bytes.remove_prefix (1);
			while (!bytes.empty () && IsSpace (bytes.back ()))
				bytes.remove_suffix (1);
			return bytes;
		}

		// A '\r' right before a '\n' is trimmed off with its line anyway; any other must go first.
		bool HasInnerReturn (std::string_view bytes)
		{
			// A '\r' as the very last byte counts as inner too, since no '\n' follows it.
			for (auto pos = bytes.find ('\r'); pos != std::string_view::npos; pos = bytes.find ('\r', pos + 1))
				if (pos + 1 == bytes.size () || bytes [pos + 1] != '\n')
					return true;
			return false;
		}
	}

	bool ScanRequestHead (const QByteArray& head, RequestHeadVisitor& visitor)
	{
		// Declared out here because the views given to the visitor point into it when the head had
		// to be copied; it must outlive the loop.
		QByteArray withoutReturns;
		std::string_view bytes { head.constData (), static_cast<std::size_t> (head.size ()) };
		if (HasInnerReturn (bytes))
		{
			withoutReturns = QByteArray { head }.replace ('\r', QByteArray {});
			bytes = { withoutReturns.constData (), static_cast<std::size_t> (withoutReturns.size ()) };
		}

		bool requestLine = true;
		// pos steps past the '\n', so a last line without one is still read and sets pos to size +
		// 1, which ends the loop.
		for (std::size_t pos = 0; pos <= bytes.size (); )
		{
			auto end = bytes.find ('\n', pos);
			if (end == std::string_view::npos)
				end = bytes.size ();
			const auto line = Trimmed (bytes.substr (pos, end - pos));
			pos = end + 1;
			if (line.empty ())
				continue;

			if (requestLine)
			{
				requestLine = false;
				const auto space = line.find (' ');
				if (space == std::string_view::npos)
					return false;
				// "GET /a HTTP/1.1" gives "GET" and "/a". Without a second space the rest of the
				// line is the target; two spaces in a row give an empty one.
				const auto next = line.find (' ', space + 1);
				visitor.RequestLine (line.substr (0, space),
						line.substr (space + 1, next == std::string_view::npos ? next : next - space - 1));
				continue;
			}

			const auto colon = line.find (':');
			if (colon == std::string_view::npos || !colon)
				return false;
			visitor.Header (line.substr (0, colon), Trimmed (line.substr (colon + 1)));
		}
		return !requestLine;
	}

	QString HeadText (std::string_view bytes)
	{
		return QString::fromUtf8 (QByteArray::fromRawData (bytes.data (), static_cast<int> (bytes.size ())));
	}

	bool IsHeaderName (std::string_view name, std::string_view wanted)
	{
		const auto nul = name.find ('\0');
		const auto text = name.substr (0, nul);
		// Plain ASCII can be compared byte by byte, without building a QString; other names need
		// the decoding of HeadText to compare alike.
		if (std::all_of (text.begin (), text.end (), [] (char ch) { return static_cast<unsigned char> (ch) < 0x80; }))
			return text == wanted;
		return HeadText (name) == QLatin1String { wanted.data (), static_cast<int> (wanted.size ()) };
	}

	QUrl ParseTarget (std::string_view target)
	{
		// The bytes are copied, so the URL doesn't depend on the view's lifetime.
		return QUrl::fromEncoded (QByteArray { target.data (), static_cast<int> (target.size ()) }, QUrl::TolerantMode);
	}

	std::optional<RequestHead> ParseRequestHead (const QByteArray& head)
	{
		struct Collector : RequestHeadVisitor
		{
			RequestHead Result_;

			void RequestLine (std::string_view verb, std::string_view target) override
			{
				Result_.Verb_ = QByteArray { verb.data (), static_cast<int> (verb.size ()) }.toLower ();
				Result_.Url_ = ParseTarget (target);
			}

			void Header (std::string_view name, std::string_view value) override
			{
				Result_.Headers_ [HeadText (name)] = HeadText (value);
			}
		} collector;

		if (!ScanRequestHead (head, collector))
			return {};
		// A member of a local isn't moved implicitly, so without std::move the result would be
		// copied.
		return std::move (collector.Result_);
	}

	namespace
	{
		std::optional<qint64> ToPosition (const QString& text)
		{
			bool ok = false;
			// toLongLong also reports a number too large for 64 bits as an error, so such a part
			// is dropped.
			const auto value = text.trimmed ().toLongLong (&ok);
			if (!ok || value < 0)
				return {};
			return value;
		}

		// For a size of 1000, "500-" gives 500 to 999, "0-4999" gives 0 to 999 and "-200", the
		// last 200 bytes, gives 800 to 999.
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
			// An empty file has no last byte: without the size check the result would be 0 to -1.
			if (!count || !*count || !size)
				return {};
			return Range_t { std::max<qint64> (size - *count, 0), size - 1 };
		}
	}

	RangeList_t ParseRanges (const QString& header, qint64 size)
	{
		if (header.isEmpty ())
			return {};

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

		// Sorted by start, a range can only touch the last merged one: 0-99, 50-120 and 121-199
		// become 0-199. The maximum keeps the end when a range lies inside the previous one.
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
		// An "en" already listed keeps its place, but "en-US" doesn't count as one:
		// "en-US;q=0.9,de" gives "en-US", "de", "en". Weights are cut off and don't change the
		// order.
		if (!parts.contains ("en"))
			parts << "en";
		return parts;
	}

	QString MimeToCssClass (QString mime)
	{
		// "application/x-tar" becomes "application_x_tar".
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
					// The whole item must match, so one with a weight, such as "deflate;q=0.5",
					// doesn't count.
					return !coding.trimmed ().compare ("deflate", Qt::CaseInsensitive);
				});
	}
}
