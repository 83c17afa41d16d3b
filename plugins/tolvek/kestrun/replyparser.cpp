/*
 * Turns a JSON reply into statuses in three steps. A byte scan rewrites numeric ids as marked
 * strings and looks for repeated keys, Qt's reader then parses the rewritten text, and each status
 * object becomes a tweet with its photo anchors. The scan must precede the parsing, because ReadId
 * accepts only ids that carry the mark. A repeated key or a parse error gives an empty list and a
 * warning.
 */
#include "replyparser.h"
#include <map>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QVector>
#include <QtDebug>

namespace Velnor::Tolvek::Kestrun
{
	namespace
	{
		// Marks an "id" number that was turned into a string to keep all its digits.
		const QByteArray IdMarkEscape = "\\u0001";
		// The decoded form of the escape above: the JSON reader turns that escape into this one
		// character, which ReadId looks for and strips.
		const QChar IdMark { 1 };

		int SkipString (const QByteArray& json, int pos)
		{
			// pos is just after the opening quote; returns the index after the closing one.
			while (pos < json.size ())
			{
				const auto c = json [pos];
				// Takes the escaped byte along, so an escaped quote does not end the string. A
				// backslash as the last byte moves pos past the end, which the final return brings
				// back to the size.
				if (c == '\\')
					pos += 2;
				else if (c == '"')
					return pos + 1;
				else
					++pos;
			}
			return json.size ();
		}

		int SkipSpace (const QByteArray& json, int pos)
		{
			while (pos < json.size () && (json [pos] == ' ' || json [pos] == '\t' || json [pos] == '\n' || json [pos] == '\r'))
				++pos;
			return pos;
		}

		// Accepts runs such as 1e5 or 1-2 as well; ParseStatusId decides later whether the text is
		// a whole number.
		bool IsNumberChar (char c)
		{
			return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
		}

		// The literal comes with both quotes, since only a string followed by a colon is passed
		// in. Escapes are decoded so that two spellings of one key count as a repeat.
		QString DecodeKey (const QByteArray& literal)
		{
			if (!literal.contains ('\\'))
				return QString::fromUtf8 (literal.mid (1, literal.size () - 2));
			// A lone string: no containers, so the reader's repeated-key fault cannot arise.
			return QJsonDocument::fromJson ("[" + literal + "]").array ().at (0).toString ();
		}

		struct PreparedJson
		{
			QByteArray Json_;
			// Once set it stays set, and ParseStatuses then drops the whole body before the JSON
			// reader sees it.
			bool RepeatedKey_ = false;
		};

		// Every number under a key "id" becomes a marked string of its own text,
		// since the JSON reader keeps numbers as doubles. Objects that repeat a
		// key are reported: the reader leaks the value that a repeated key replaces.
		PreparedJson PrepareJson (const QByteArray& json)
		{
			PreparedJson result;
			auto& out = result.Json_;
			out.reserve (json.size () + 64);
			// One key set for each object still open, so {"a":{"a":1}} passes while {"a":1,"a":2}
			// is reported.
			QVector<QSet<QString>> objectKeys;
			int pos = 0;
			while (pos < json.size ())
			{
				const auto c = json [pos];
				// Strings are taken whole further down, so a brace inside one is not counted. A
				// stray closing brace is copied and left for the reader to refuse.
				if (c == '{')
					objectKeys.push_back ({});
				else if (c == '}' && !objectKeys.isEmpty ())
					objectKeys.pop_back ();
				if (c != '"')
				{
					out += json [pos++];
					continue;
				}

				const auto end = SkipString (json, pos + 1);
				const auto& literal = json.mid (pos, end - pos);
				out += literal;
				pos = end;

				// Only a string followed by a colon is a key. pos stays where it is, so the main
				// loop copies the space between them.
				const auto colon = SkipSpace (json, pos);
				if (colon >= json.size () || json [colon] != ':')
					continue;

				if (!objectKeys.isEmpty ())
				{
					const auto& key = DecodeKey (literal);
					auto& keys = objectKeys.last ();
					if (keys.contains (key))
						result.RepeatedKey_ = true;
					keys.insert (key);
				}

				if (literal != "\"id\"")
					continue;
				// A value that does not begin like a number, such as a quoted one or null, leaves
				// numEnd at numStart and is copied unchanged by the main loop.
				const auto numStart = SkipSpace (json, colon + 1);
				auto numEnd = numStart;
				while (numEnd < json.size () && IsNumberChar (json [numEnd]))
					++numEnd;
				if (numEnd == numStart)
					continue;

				out += json.mid (pos, numStart - pos);
				out += '"' + IdMarkEscape + json.mid (numStart, numEnd - numStart) + '"';
				pos = numEnd;
			}
			return result;
		}

		// Ampersands are left alone, so an entity already in the text comes through unchanged. No
		// replacement contains a character that a later one looks for.
		QString EscapeHtml (QString text)
		{
			text.replace ('<', "&lt;");
			text.replace ('>', "&gt;");
			text.replace ('"', "&quot;");
			return text;
		}

		qulonglong ReadId (const QJsonValue& value)
		{
			const auto& text = value.toString ();
			// An id that came as an ordinary string, such as "42", has no mark and reads as 0, as
			// does a missing one.
			if (!value.isString () || !text.startsWith (IdMark))
			{
				qWarning () << Q_FUNC_INFO << "status without a numeric id";
				return 0;
			}
			bool ok = false;
			const auto id = ParseStatusId (text.mid (1).toLatin1 (), &ok);
			if (!ok)
				qWarning () << Q_FUNC_INFO << "bad status id" << text.mid (1);
			return id;
		}

		struct PhotoSpan
		{
			// The index just after the short address; the start is the key in the map of spans.
			int End_;
			int Anchor_;
		};

		// Every occurrence of a photo's short address in the text as it came, each replaced
		// once by the photo's anchor: anchors are not searched again, so a reply cannot make
		// its text grow but by its own anchors. Where short addresses overlap, the earlier
		// medium wins; past MaxAnchoredTextLength the occurrences stay as they are.
		QString InsertPhotoAnchors (const QString& text, const QJsonObject& status)
		{
			QStringList anchors;
			std::map<int, PhotoSpan> spans;
			// Accepted spans never overlap, so checking the two neighbours is enough. With 5 to 10
			// taken, 8 to 12 is refused because the earlier span ends after 8, while 10 to 14 is
			// accepted.
			const auto overlaps = [&spans] (int start, int end)
			{
				const auto next = spans.lower_bound (start);
				return (next != spans.end () && next->first < end) ||
						(next != spans.begin () && std::prev (next)->second.End_ > start);
			};

			QSet<QString> shortUrls;
			const auto& media = status ["entities"].toObject () ["media"].toArray ();
			for (const auto& mediumValue : media)
			{
				const auto& medium = mediumValue.toObject ();
				if (medium ["type"].toString () != "photo")
					continue;

				const auto& address = medium.contains ("media_url_https") ?
						medium ["media_url_https"].toString () :
						medium ["media_url"].toString ();
				const auto& shortUrl = medium ["url"].toString ();
				if ((!medium.contains ("media_url_https") && !medium.contains ("media_url")) || shortUrl.isEmpty ())
				{
					qWarning () << Q_FUNC_INFO << "Found photo without an url";
					continue;
				}

				// The text was escaped before the search, so the short address must be escaped the
				// same way to be found in it.
				const auto& escapedUrl = EscapeHtml (shortUrl);
				if (shortUrls.contains (escapedUrl))
					continue;
				shortUrls << escapedUrl;

				// Escaping keeps a quote in the address from ending the href attribute. The anchor
				// is appended before the search, so its index is the size less one.
				anchors << QString { "<a class=\"link\" href=\"twitter://media/photo/%1\">%1</a>" }
						.arg (EscapeHtml (address));
				for (int pos = text.indexOf (escapedUrl); pos != -1; pos = text.indexOf (escapedUrl, pos + escapedUrl.size ()))
					if (!overlaps (pos, pos + escapedUrl.size ()))
						spans [pos] = { pos + static_cast<int> (escapedUrl.size ()), static_cast<int> (anchors.size () - 1) };
			}
			if (spans.empty ())
				return text;

			QString result;
			qint64 length = text.size ();
			int copied = 0;
			for (const auto& [start, span] : spans)
			{
				const auto& anchor = anchors.at (span.Anchor_);
				// Tracks the length of the finished text: a 100-character anchor in place of a
				// 23-character address adds 77.
				length += anchor.size () - (span.End_ - start);
				if (length > MaxAnchoredTextLength)
				{
					qWarning () << Q_FUNC_INFO
							<< "the photo anchors would make the text longer than"
							<< MaxAnchoredTextLength
							<< "characters; the rest stay plain";
					break;
				}
				result += QStringView { text }.mid (copied, start - copied);
				result += anchor;
				copied = span.End_;
			}
			// After an early break this tail also holds the occurrences that stay plain.
			result += QStringView { text }.mid (copied);
			return result;
		}
	}

	qulonglong ParseStatusId (const QByteArray& numberText, bool *ok)
	{
		bool good = !numberText.isEmpty ();
		// toULongLong would also take a leading plus or spaces, so the digits are checked first.
		for (const auto c : numberText)
			if (c < '0' || c > '9')
				good = false;

		qulonglong id = 0;
		// A number too large for 64 bits, such as 18446744073709551616, clears good here and the
		// result is 0.
		if (good)
			id = numberText.toULongLong (&good, 10);
		if (ok)
			*ok = good;
		return good ? id : 0;
	}

	QDateTime ParseCreatedAt (const QString& text)
	{
		// The day and month names are read in English whatever the user's locale. The offset is
		// matched as plain text, so a time with another offset gives an invalid result.
		return QLocale { QLocale::English }.toDateTime (text, "ddd MMM dd HH:mm:ss +0000 yyyy");
	}

	QList<ParsedStatus> ParseStatuses (const QByteArray& body, FeedMode mode)
	{
		const auto& prepared = PrepareJson (body);
		if (prepared.RepeatedKey_)
		{
			qWarning () << Q_FUNC_INFO
					<< "cannot parse"
					<< "an object repeats a key"
					<< body;
			return {};
		}

		QJsonParseError error;
		const auto& doc = QJsonDocument::fromJson (prepared.Json_, &error);
		if (error.error != QJsonParseError::NoError)
		{
			qWarning () << Q_FUNC_INFO
					<< "cannot parse"
					<< error.errorString ()
					<< body;
			return {};
		}

		QJsonArray statuses;
		// A missing list or a top level of the wrong kind gives an empty array, and so no statuses
		// and no warning.
		if (mode == FMSearchResult)
			statuses = doc.object () ["statuses"].toArray ();
		else
			statuses = doc.array ();

		QList<ParsedStatus> result;
		// Walks backwards, which turns a newest-first reply into an oldest-first result.
		for (int i = statuses.size () - 1; i >= 0; --i)
		{
			const auto& status = statuses [i].toObject ();
			const auto& user = status ["user"].toObject ();

			const auto tweet = std::make_shared<Tweet> ();
			// Escaping must come first, or the markup of the anchors would be escaped too.
			tweet->SetText (InsertPhotoAnchors (EscapeHtml (status ["text"].toString ()), status));
			tweet->GetAuthor ()->SetUsername (user ["screen_name"].toString ());
			tweet->SetDateTime (ParseCreatedAt (status ["created_at"].toString ()));
			tweet->SetId (ReadId (status ["id"]));

			result.append ({ tweet, user ["profile_image_url"].toString () });
		}
		return result;
	}
}
