/*
 * Converts settings between a key map and INI text, and registers that conversion with QSettings
 * under two file extensions. Writing groups the keys by their first path component, turns typed
 * values into "@" strings and escapes the result; reading goes line by line and undoes these steps
 * in reverse. Both directions share the escape rules, the "@" forms and the stream versions, so a
 * change on one side needs its counterpart on the other. Serialized variants have their structure
 * checked before they are decoded.
 */
#include "settingsformat.h"
#include <sys/stat.h>
#include <QBuffer>
#include <QDataStream>
#include <QFileDevice>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QtDebug>
#include "entitystreamcheck.h"
#include "signature.h"

namespace Velnor::Util
{
	namespace
	{
		const char HexDigits [] = "0123456789ABCDEF";

		// Keys: letters, digits, "_", "-" and "." as they are, "/" as "\", the rest as %XX or %UXXXX.
		void EscapeKey (const QString& key, QByteArray& result)
		{
			for (const auto qch : key)
			{
				uint ch = qch.unicode ();
				if (ch == '/')
					result += '\\';
				else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
						ch == '_' || ch == '-' || ch == '.')
					result += static_cast<char> (ch);
				else if (ch <= 0xFF)
				{
					// A blank (0x20) becomes "%20": 0x20 / 16 is 2 and 0x20 % 16 is 0.
					result += '%';
					result += HexDigits [ch / 16];
					result += HexDigits [ch % 16];
				}
				else
				{
					// "U" is not a hex digit, so the reader can tell this form from "%XX". The
					// digits are filled from the last to the first, which pads them to four:
					// U+0416 gives "%U0416".
					result += "%U";
					char code [4];
					for (int i = 3; i >= 0; --i, ch >>= 4)
						code [i] = HexDigits [ch % 16];
					result.append (code, 4);
				}
			}
		}

		QString UnescapeKey (const QByteArray& key, int from, int to)
		{
			QString result;
			result.reserve (to - from);
			int i = from;
			while (i < to)
			{
				const uchar ch = key.at (i);
				if (ch == '\\')
				{
					result += '/';
					++i;
					continue;
				}
				// A "%" in the last place has no digits after it and stands for itself.
				if (ch != '%' || i == to - 1)
				{
					result += QLatin1Char (ch);
					++i;
					continue;
				}

				int numDigits = 2;
				int firstDigit = i + 1;
				if (key.at (i + 1) == 'U')
				{
					++firstDigit;
					numDigits = 4;
				}

				bool ok = false;
				// With too few digits left, as in "%4" at the end, ok stays false; the "%" is then
				// kept as text and reading goes on right behind it.
				const auto code = firstDigit + numDigits <= to ?
						key.mid (firstDigit, numDigits).toInt (&ok, 16) :
						0;
				if (!ok)
				{
					result += '%';
					++i;
					continue;
				}
				result += QChar (code);
				i = firstDigit + numDigits;
			}
			return result;
		}

		void EscapeString (const QString& str, QByteArray& result)
		{
			bool needsQuotes = false;
			// The reader takes as many hex digits after "\x" as it finds, so a hex digit that
			// follows such an escape must be escaped too: U+00E9 and "a" are written as
			// "\xe9\x61". The flag stays set after that, because the new escape is open to the
			// next digit as well.
			bool escapeNextIfDigit = false;
			// The result may already hold other keys and values, so the quotes and the blank tests
			// must refer to where this string begins.
			const auto startPos = result.size ();

			for (const auto qch : str)
			{
				const uint ch = qch.unicode ();
				if (ch == ';' || ch == ',' || ch == '=')
					needsQuotes = true;

				if (escapeNextIfDigit &&
						((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')))
				{
					result += "\\x" + QByteArray::number (ch, 16);
					continue;
				}
				escapeNextIfDigit = false;

				switch (ch)
				{
				case '\0':
					result += "\\0";
					escapeNextIfDigit = true;
					break;
				case '\a':
					result += "\\a";
					break;
				case '\b':
					result += "\\b";
					break;
				case '\f':
					result += "\\f";
					break;
				case '\n':
					result += "\\n";
					break;
				case '\r':
					result += "\\r";
					break;
				case '\t':
					result += "\\t";
					break;
				case '\v':
					result += "\\v";
					break;
				case '"':
				case '\\':
					result += '\\';
					result += static_cast<char> (ch);
					break;
				default:
					if (ch <= 0x1F || ch >= 0x7F)
					{
						result += "\\x" + QByteArray::number (ch, 16);
						escapeNextIfDigit = true;
					}
					else
						result += static_cast<char> (ch);
					break;
				}
			}

			// Without quotes the reader would split the string at a comma and trim blanks at its
			// ends. A tab at an end needs none, as it has been written as "\t".
			if (needsQuotes ||
					(startPos < result.size () &&
						(result.at (startPos) == ' ' || result.at (result.size () - 1) == ' ')))
			{
				result.insert (startPos, '"');
				result += '"';
			}
		}

		// A rectangle keeps its corners; its size, as Qt's own readers and writers take it,
		// wraps around at the ends of int (a damaged store can hold any corners).
		int Wrapped (qint64 value)
		{
			// For corners at the two ends of int, 2147483647 + 2147483648 + 1 = 4294967296, which
			// wraps to 0.
			return static_cast<int> (static_cast<quint32> (value));
		}

		// Plain types are stored as bare text, so a number or a bool comes back from
		// StringToVariant as a string. The other types get an "@Type(...)" form that keeps the
		// type.
		QString VariantToString (const QVariant& v)
		{
			switch (static_cast<QMetaType::Type> (v.userType ()))
			{
			case QMetaType::UnknownType:
				return QStringLiteral ("@Invalid()");
			case QMetaType::QByteArray:
			{
				// Latin-1 maps each byte to one character and back, so arbitrary bytes survive the
				// trip through a string.
				const auto& a = v.toByteArray ();
				return "@ByteArray(" + QLatin1String { a.constData (), a.size () } + ')';
			}
			case QMetaType::QString:
			case QMetaType::LongLong:
			case QMetaType::ULongLong:
			case QMetaType::Int:
			case QMetaType::UInt:
			case QMetaType::Bool:
			case QMetaType::Double:
			case QMetaType::QKeySequence:
			{
				// Text that starts with "@" gets a second one, so that "@home" is stored as
				// "@@home" and is not taken for a typed value.
				auto result = v.toString ();
				if (result.contains (QChar::Null))
					result = "@String(" + result + ')';
				else if (result.startsWith ('@'))
					result.prepend ('@');
				return result;
			}
			case QMetaType::QRect:
			{
				const auto& r = v.toRect ();
				return QString::asprintf ("@Rect(%d %d %d %d)", r.x (), r.y (),
						Wrapped (qint64 { r.right () } - r.left () + 1), Wrapped (qint64 { r.bottom () } - r.top () + 1));
			}
			case QMetaType::QSize:
			{
				const auto& s = v.toSize ();
				return QString::asprintf ("@Size(%d %d)", s.width (), s.height ());
			}
			case QMetaType::QPoint:
			{
				const auto& p = v.toPoint ();
				return QString::asprintf ("@Point(%d %d)", p.x (), p.y ());
			}
			default:
			{
				// StringToVariant picks the stream version by the same marker, so the versions
				// here and there must stay equal or stored values become unreadable.
				const bool isDateTime = v.userType () == QMetaType::QDateTime;
				QByteArray a;
				{
					QDataStream s { &a, QIODevice::WriteOnly };
					s.setVersion (isDateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
					s << v;
				}
				return QLatin1String (isDateTime ? "@DateTime(" : "@Variant(") +
						QLatin1String { a.constData (), a.size () } + ')';
			}
			}
		}

		// Takes the position of the opening bracket: "@Size(3 4)" with 5 gives "3" and "4". An
		// item is added only at a blank or a closing bracket, and callers check the number of
		// items.
		QStringList SplitArgs (const QString& s, int idx)
		{
			QStringList result;
			QString item;
			for (++idx; idx < s.size (); ++idx)
			{
				const auto c = s.at (idx);
				if (c == ')')
					result << item;
				else if (c == ' ')
				{
					result << item;
					item.clear ();
				}
				else
					item += c;
			}
			return result;
		}

		// Where a value comes from, for the warnings about it.
		struct ValueSource
		{
			// Only references are held, so the strings must outlive this object; ReadIniText makes
			// one for each key it reads.
			const QString& Store_;
			const QString& Key_;
		};

		// Qt's readers of lists reserve the count they read before they read what it
		// counts, so a damaged count would abort the program: the value's structure is
		// walked first, and a value that holds less than it announces (or that the walk
		// refuses) is read as an invalid one.
		QVariant ReadStreamedVariant (QByteArray bytes, QDataStream::Version version, const ValueSource& source)
		{
			QBuffer buffer { &bytes };
			buffer.open (QIODevice::ReadOnly);
			QDataStream stream { &buffer };
			stream.setVersion (version);

			QString reason;
			switch (CheckVariantStream (stream, &reason))
			{
			case EntityStreamCheck::Ok:
				break;
			case EntityStreamCheck::PastEnd:
				// Only this case sets its own reason; for a corrupt value the text filled in by
				// the check is logged.
				reason = "it announces more than its bytes hold";
				[[fallthrough]];
			case EntityStreamCheck::Corrupt:
				qWarning () << VELNOR_FUNC_INFO
						<< "reading the damaged value of"
						<< source.Key_
						<< "in"
						<< source.Store_
						<< "as an invalid value:"
						<< qPrintable (reason);
				return {};
			}

			// Nothing here rewinds the stream, so this read counts on the check leaving it at the
			// start of the value.
			QVariant result;
			stream >> result;
			return result;
		}

		QVariant StringToVariant (const QString& s, const ValueSource& source)
		{
			if (!s.startsWith ('@'))
				return s;

			if (s.endsWith (')'))
			{
				// 11 is the length of "@ByteArray(" and 12 adds the closing bracket; likewise 8
				// and 9 for "@String(".
				if (s.startsWith ("@ByteArray("))
					return s.midRef (11, s.size () - 12).toLatin1 ();
				if (s.startsWith ("@String("))
					return s.mid (8, s.size () - 9);
				if (s.startsWith ("@Variant(") || s.startsWith ("@DateTime("))
				{
					// Character 1 is the "D" of "@DateTime(" or the "V" of "@Variant(". The
					// closing bracket stays in the bytes passed on, as decoding stops at the end
					// of the value.
					const bool isDateTime = s.at (1) == 'D';
					return ReadStreamedVariant (s.midRef (isDateTime ? 10 : 9).toLatin1 (),
							isDateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0,
							source);
				}
				if (s.startsWith ("@Rect("))
				{
					const auto& args = SplitArgs (s, 5);
					// With another number of arguments the text falls through to the end and is
					// returned as a plain string. An argument that is not a number counts as 0.
					if (args.size () == 4)
					{
						// The store holds a width and QRect holds corners: left 10 and width 10
						// give right 10 + 10 - 1 = 19, the reverse of what VariantToString
						// computes.
						const QPoint topLeft { args [0].toInt (), args [1].toInt () };
						return QRect { topLeft,
								QPoint { Wrapped (qint64 { topLeft.x () } + args [2].toInt () - 1),
										Wrapped (qint64 { topLeft.y () } + args [3].toInt () - 1) } };
					}
				}
				else if (s.startsWith ("@Size("))
				{
					const auto& args = SplitArgs (s, 5);
					if (args.size () == 2)
						return QSize { args [0].toInt (), args [1].toInt () };
				}
				else if (s.startsWith ("@Point("))
				{
					const auto& args = SplitArgs (s, 6);
					if (args.size () == 2)
						return QPoint { args [0].toInt (), args [1].toInt () };
				}
				else if (s == "@Invalid()")
					return {};
			}
			// Undoes the doubling done on writing. Text with a single "@" and no known form is
			// returned unchanged.
			if (s.startsWith ("@@"))
				return s.mid (1);
			return s;
		}

		// A list of plain strings stays a QStringList, with doubled "@" signs undone in place.
		QVariant StringListToVariant (QStringList list, const ValueSource& source)
		{
			for (auto& str : list)
			{
				if (!str.startsWith ('@'))
					continue;
				if (str.size () >= 2 && str.at (1) == '@')
				{
					str.remove (0, 1);
					continue;
				}

				// One typed item turns the whole list into a QVariantList: "a" and "@Size(3 4)"
				// give a string and a QSize.
				QVariantList variants;
				variants.reserve (list.size ());
				for (const auto& item : list)
					variants << StringToVariant (item, source);
				return variants;
			}
			return list;
		}

		// Characters before the limit are kept even if they are blanks, since they came from
		// escapes and belong to the value.
		void ChopTrailingSpaces (QString& str, int limit)
		{
			auto n = str.size () - 1;
			while (n >= limit && (str.at (n) == ' ' || str.at (n) == '\t'))
				str.truncate (n--);
		}

		int HexValue (char ch)
		{
			if (ch >= '0' && ch <= '9')
				return ch - '0';
			if (ch >= 'a' && ch <= 'f')
				return ch - 'a' + 10;
			if (ch >= 'A' && ch <= 'F')
				return ch - 'A' + 10;
			return -1;
		}

		// A value: a string, or a comma-separated list of strings (then true).
		bool UnescapeValue (const QByteArray& str, int from, int to, QString& result, QStringList& list)
		{
			static const char escapeCodes [][2] =
			{
				{ 'a', '\a' }, { 'b', '\b' }, { 'f', '\f' }, { 'n', '\n' }, { 'r', '\r' }, { 't', '\t' },
				{ 'v', '\v' }, { '"', '"' }, { '?', '?' }, { '\'', '\'' }, { '\\', '\\' }
			};

			// The text counts as a list only once a comma outside quotes is met; until then the
			// single string in result is the value.
			bool isList = false;
			bool inQuotes = false;
			bool quoted = false;
			int i = from;

			auto skipSpaces = [&]
			{
				while (i < to && (str.at (i) == ' ' || str.at (i) == '\t'))
					++i;
			};
			skipSpaces ();

			// Marks the end of the last escaped character in result. In a value of "a", an escaped
			// tab and two plain blanks, the tab is kept and the blanks are cut.
			int chopLimit = result.size ();
			while (i < to)
			{
				const char ch = str.at (i);
				if (ch == '\\')
				{
					// A lone backslash at the end of the value is dropped.
					if (++i >= to)
						break;
					const char code = str.at (i++);
					bool known = false;
					for (const auto& pair : escapeCodes)
						if (pair [0] == code)
						{
							result += QLatin1Char (pair [1]);
							known = true;
							break;
						}
					// An unknown escape such as "\q" adds nothing: the backslash and the letter
					// are both dropped.
					if (!known)
					{
						if (code == 'x' && i < to && HexValue (str.at (i)) >= 0)
						{
							// Takes every hex digit that follows and keeps the low 16 bits, so
							// "\x12345" gives 0x2345.
							uint value = 0;
							while (i < to && HexValue (str.at (i)) >= 0)
								value = (value << 4) + HexValue (str.at (i++));
							result += QChar (static_cast<ushort> (value));
						}
						else if (code >= '0' && code <= '7')
						{
							// Octal digits are read to the end of their run: "\101" goes through 1
							// and 8 to 65, the letter "A".
							uint value = code - '0';
							while (i < to && str.at (i) >= '0' && str.at (i) <= '7')
								value = (value << 3) + (str.at (i++) - '0');
							result += QChar (static_cast<ushort> (value));
						}
						else if ((code == '\n' || code == '\r') && i < to)
						{
							const char next = str.at (i);
							if ((next == '\n' || next == '\r') && next != code)
								++i;
						}
					}
					chopLimit = result.size ();
				}
				else if (ch == '"')
				{
					++i;
					quoted = true;
					// The quote itself is not added to the result. Blanks behind a closing quote
					// are skipped here, because a quoted item is not trimmed later.
					inQuotes = !inQuotes;
					if (!inQuotes)
						skipSpaces ();
				}
				else if (ch == ',' && !inQuotes)
				{
					if (!quoted)
						ChopTrailingSpaces (result, chopLimit);
					if (!isList)
					{
						// "a, b" becomes two items, and "a," gives "a" and an empty string, since
						// the text after the last comma is added at the end.
						isList = true;
						list.clear ();
					}
					list << result;
					result.clear ();
					// The next item starts from an empty string, so the old limit and the quoted
					// mark must not carry over to it.
					chopLimit = 0;
					quoted = false;
					++i;
					skipSpaces ();
				}
				else
				{
					// Copies a run of ordinary characters at once. The first one is taken without
					// a test, so a comma inside quotes becomes text and the loop moves on in any
					// case.
					int j = i + 1;
					while (j < to && str.at (j) != '\\' && str.at (j) != '"' && str.at (j) != ',')
						++j;
					result += QLatin1String { str.constData () + i, j - i };
					i = j;
				}
			}
			// The last or only item has no comma behind it, so it is trimmed and added here.
			if (!quoted)
				ChopTrailingSpaces (result, chopLimit);
			if (isList)
				list << result;
			return isList;
		}

		bool ReadStore (QIODevice& device, QSettings::SettingsMap& map)
		{
			// Other devices have no file name; it is used only in the warnings about damaged
			// values. Reading reports success whatever the text holds.
			const auto file = qobject_cast<QFileDevice*> (&device);
			map = ReadIniText (device.readAll (), file ? file->fileName () : QString {});
			return true;
		}

		bool WriteStore (QIODevice& device, const QSettings::SettingsMap& map)
		{
			// The file replaces the store: the user's settings are the user's own.
			const auto file = qobject_cast<QFileDevice*> (&device);
			// The mode is narrowed before the first byte is written. A handle of -1 means there is
			// no open descriptor to change.
			if (file && file->handle () != -1)
				::fchmod (file->handle (), 0600);

			if (WriteCompletely (device, WriteIniText (map)))
			{
				qDebug () << "bool Velnor::Util::WriteStore(QIODevice&, const QSettings::SettingsMap&)"
						<< "writing the settings store"
						<< (file ? file->fileName () : QString {});
				return true;
			}

			qWarning () << "bool Velnor::Util::WriteStore(QIODevice&, const QSettings::SettingsMap&)"
					<< "the settings store could not be written completely, it is kept as it was:"
					<< (file ? file->fileName () : QString {})
					<< device.errorString ();
			return false;
		}
	}

	QSettings::Format GetSettingsFormat ()
	{
		// Each registration takes one of the limited custom format slots of QSettings. C++
		// initialises a local static once even if several threads arrive together.
		static const auto format = QSettings::registerFormat ("conf", &ReadStore, &WriteStore);
		return format;
	}

	QSettings::Format GetIniSettingsFormat ()
	{
		static const auto format = QSettings::registerFormat ("ini", &ReadStore, &WriteStore);
		return format;
	}

	QByteArray WriteIniText (const QSettings::SettingsMap& map)
	{
		// The map is sorted, so the keys of a section come together, the top-level ones
		// (section "General") first, as IniFormat orders a new store.
		QMap<QString, QVector<QPair<QString, const QVariant*>>> sections;
		// The sections hold pointers to the values in the map, so the map must stay unchanged
		// until the text is built.
		for (auto it = map.begin (); it != map.end (); ++it)
		{
			const auto& key = it.key ();
			// Only the first slash splits: "a/b/c" goes to section "a" as the key "b/c". A key
			// without a slash goes to the empty section, which sorts first.
			const auto slash = key.indexOf ('/');
			if (slash == -1)
				sections [{}].append ({ key, &it.value () });
			else
				sections [key.left (slash)].append ({ key.mid (slash + 1), &it.value () });
		}

		QByteArray result;
		bool first = true;
		for (auto it = sections.begin (); it != sections.end (); ++it)
		{
			if (!first)
				result += '\n';
			first = false;

			QByteArray name;
			EscapeKey (it.key (), name);
			// The empty name stands for the top-level keys. A real section called "general" gets a
			// "%" in front, or its keys would be read back as top-level ones.
			if (name.isEmpty ())
				result += "[General]";
			else if (name.compare ("general", Qt::CaseInsensitive) == 0)
				result += "[%General]";
			else
				result += '[' + name + ']';
			result += '\n';

			for (const auto& [key, value] : it.value ())
			{
				EscapeKey (key, result);
				result += '=';

				// A list of one item is written as that item.
				const auto type = value->userType ();
				// A QStringList of one item holds no separator and reads back as a plain string. A
				// QVariantList of one item takes the other branch, is serialized whole as
				// "@Variant(...)" and stays a list.
				if (type == QMetaType::QStringList ||
						(type == QMetaType::QVariantList && value->toList ().size () != 1))
				{
					const auto& items = value->toList ();
					// An empty list would leave nothing behind the "="; this marker reads back as
					// an invalid value.
					if (items.isEmpty ())
						result += "@Invalid()";
					for (int i = 0; i < items.size (); ++i)
					{
						if (i)
							result += ", ";
						// Encoding comes before escaping, since the "@" form may itself hold
						// commas, quotes or binary bytes. The reader unescapes first and decodes
						// second.
						EscapeString (VariantToString (items.at (i)), result);
					}
				}
				else
					EscapeString (VariantToString (*value), result);
				result += '\n';
			}
		}
		return result;
	}

	QSettings::SettingsMap ReadIniText (const QByteArray& text, const QString& store)
	{
		QSettings::SettingsMap map;
		QString section;
		int pos = 0;
		while (pos < text.size ())
		{
			auto end = text.indexOf ('\n', pos);
			// The last line may lack a line break.
			if (end == -1)
				end = text.size ();
			auto lineStart = pos;
			auto lineEnd = end;
			pos = end + 1;

			while (lineStart < lineEnd && (text.at (lineStart) == ' ' || text.at (lineStart) == '\t'))
				++lineStart;
			// Also removes the "\r" of a CRLF line end. Blanks that belong to a value are
			// protected by quotes.
			while (lineEnd > lineStart &&
					(text.at (lineEnd - 1) == '\r' || text.at (lineEnd - 1) == ' ' || text.at (lineEnd - 1) == '\t'))
				--lineEnd;
			// A ";" or "#" starts a comment only as the first character of a line; further on it
			// is part of the key or value.
			if (lineStart == lineEnd || text.at (lineStart) == ';' || text.at (lineStart) == '#')
				continue;

			if (text.at (lineStart) == '[')
			{
				auto close = text.indexOf (']', lineStart);
				// The bracket found may stand on a later line. An unclosed "[abc" is read up to
				// the line's end as section "abc".
				if (close == -1 || close > lineEnd)
					close = lineEnd;
				const auto& name = text.mid (lineStart + 1, close - lineStart - 1).trimmed ();
				// Clears the prefix, so keys under "[General]" and keys before any header are both
				// top-level.
				if (name.compare ("general", Qt::CaseInsensitive) == 0)
					section.clear ();
				else if (name.compare ("%general", Qt::CaseInsensitive) == 0)
					section = QString::fromLatin1 (name.constData () + 1) + '/';
				else
					section = UnescapeKey (name, 0, name.size ()) + '/';
				continue;
			}

			// The first "=" ends the key, as one inside a key is written as "%3D". It may also lie
			// on a later line, in which case this line has no value and is skipped.
			const auto equals = text.indexOf ('=', lineStart);
			if (equals == -1 || equals >= lineEnd)
				continue;
			auto keyEnd = equals;
			while (keyEnd > lineStart && (text.at (keyEnd - 1) == ' ' || text.at (keyEnd - 1) == '\t'))
				--keyEnd;

			QString str;
			QStringList list;
			const auto& key = section + UnescapeKey (text, lineStart, keyEnd);
			const ValueSource source { store, key };
			// UnescapeValue fills either the list or the string, and its result tells which one to
			// decode. When a key is repeated, the last value wins.
			map [key] = UnescapeValue (text, equals + 1, lineEnd, str, list) ?
					StringListToVariant (list, source) :
					StringToVariant (str, source);
		}
		return map;
	}

	bool WriteCompletely (QIODevice& device, const QByteArray& data)
	{
		if (device.write (data) != data.size ())
			return false;

		// A buffered tail reaches the file only here.
		const auto file = qobject_cast<QFileDevice*> (&device);
		// For other devices the count returned by write () is the only check.
		if (!file)
			return true;
		// Comparing sizes supposes that the file was empty before the write, so this does not suit
		// appending.
		return file->flush () && file->error () == QFileDevice::NoError && file->size () == data.size ();
	}
}
