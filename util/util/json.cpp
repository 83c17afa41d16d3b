/*
 * Parses JSON but refuses text in which an object repeats a key. One pass over the raw bytes looks
 * for repeats first, keeping a stack of the containers still open. Qt's parser then judges the
 * syntax, which that pass does not check.
 */
#include "json.h"
#include <QJsonArray>
#include <QSet>
#include <QVector>
#include <optional>

namespace Velnor::Util
{
	namespace
	{
		// The position after the string that begins before pos (its opening quote).
		int SkipString (const QByteArray& text, int pos)
		{
			while (pos < text.size ())
			{
				// An escape takes two bytes here, so an escaped quote does not end the string.
				if (text [pos] == '\\')
					pos += 2;
				else if (text [pos++] == '"')
					return pos;
			}
			return text.size ();
		}

		int SkipSpace (const QByteArray& text, int pos)
		{
			while (pos < text.size () && (text [pos] == ' ' || text [pos] == '\t' || text [pos] == '\n' || text [pos] == '\r'))
				++pos;
			return pos;
		}

		QByteArray DecodeKey (const QByteArray& literal)
		{
			if (!literal.contains ('\\'))
				return literal.mid (1, literal.size () - 2);
			// A lone string holds no object: the reader's fault cannot arise.
			return QJsonDocument::fromJson ("[" + literal + "]").array ().at (0).toString ().toUtf8 ();
		}
	}

	bool HasRepeatedKey (const QByteArray& text)
	{
		// One entry per open container: the keys seen, or none for an array.
		QVector<std::optional<QSet<QByteArray>>> open;
		int pos = 0;
		while (pos < text.size ())
		{
			const auto c = text [pos];
			if (c == '{')
				open.push_back (QSet<QByteArray> {});
			else if (c == '[')
				open.push_back (std::nullopt);
			else if ((c == '}' || c == ']') && !open.isEmpty ())
				open.pop_back ();
			if (c != '"')
			{
				++pos;
				continue;
			}

			const auto end = SkipString (text, pos + 1);
			const auto& literal = text.mid (pos, end - pos);
			pos = end;

			const auto next = SkipSpace (text, pos);
			// Only a string directly inside an object and followed by a colon is a key.
			// {"a":{"a":1}} passes, since each object has its own set; {"a":1,"a":2} is caught.
			if (open.isEmpty () || !open.last () || next >= text.size () || text [next] != ':')
				continue;

			auto& keys = *open.last ();
			const auto& key = DecodeKey (literal);
			if (keys.contains (key))
				return true;
			keys.insert (key);
		}
		return false;
	}

	QJsonDocument ParseJson (const QByteArray& text, QString *error)
	{
		// Either failure returns a null document; on success error is left untouched.
		if (HasRepeatedKey (text))
		{
			if (error)
				*error = "an object repeats a key";
			return {};
		}

		QJsonParseError parseError;
		auto document = QJsonDocument::fromJson (text, &parseError);
		if (parseError.error != QJsonParseError::NoError)
		{
			if (error)
				*error = parseError.errorString ();
			return {};
		}
		return document;
	}
}
