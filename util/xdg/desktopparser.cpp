/*
 * Parses desktop entry bytes in two stages: Reader cuts the buffer into groups and fields of raw
 * bytes, and DesktopParser decodes these as UTF-8 into nested hashes by group, key and locale. The
 * line readers work on a local position and move Pos_ only when the whole line has matched, so a
 * line that does not fit consumes nothing and ends the parse. The hashes are filled in file order:
 * a repeated group replaces the earlier one, and a repeated key with the same locale replaces its
 * earlier values.
 */
#include "desktopparser.h"
#include <optional>
#include <QByteArray>
#include <QList>

namespace Velnor::Util::XDG
{
	namespace
	{
		struct Field
		{
			QByteArray Key_;
			QByteArray Lang_;
			QList<QByteArray> Values_;
		};

		struct Group
		{
			QByteArray Name_;
			QList<Field> Fields_;
		};

		bool IsAlnum (char c)
		{
			return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
		}

		bool IsGroupChar (char c)
		{
			return IsAlnum (c) || c == ' ';
		}

		bool IsKeyChar (char c)
		{
			return IsAlnum (c) || c == '-';
		}

		bool IsLangChar (char c)
		{
			return IsAlnum (c) || c == '@' || c == '_' || c == '-';
		}

		class Reader
		{
			// Held by reference, so the array must outlive the Reader.
			const QByteArray& Data_;
			const int Size_;
			int Pos_ = 0;
		public:
			explicit Reader (const QByteArray& data)
			: Data_ { data }
			, Size_ { data.size () }
			{
			}

			QList<Group> ReadFile ()
			{
				QList<Group> groups;

				// Only comment lines are skipped before the first header; anything else makes
				// ReadHeader fail and leaves the result without groups.
				while (Peek () == '#')
					if (!SkipComment ())
						return groups;

				while (auto name = ReadHeader ())
				{
					// The group is appended before its entries are read, so a bad line further on
					// still leaves the fields gathered so far.
					groups.append ({ *name, {} });
					auto& fields = groups.last ().Fields_;
					while (Pos_ < Size_)
					{
						const auto c = Peek ();
						if (c == '\n')
							++Pos_;
						else if (c == '#')
						{
							if (!SkipComment ())
								return groups;
						}
						else if (c == '[')
							break;
						else if (auto field = ReadEntry ())
							fields.append (std::move (*field));
						else
							return groups;
					}
				}
				return groups;
			}
		private:
			int Peek () const
			{
				// The end gives -1, which equals none of the characters the callers compare with.
				return Pos_ < Size_ ? Data_.at (Pos_) : -1;
			}

			// A comment line from its "#" to its LF; on failure the position stays.
			bool SkipComment ()
			{
				int pos = Pos_ + 1;
				while (pos < Size_ && Data_.at (pos) != '\n' && Data_.at (pos) != '\r')
					++pos;
				// A comment that ends in CR LF, or at the end of the data without LF, does not
				// fit.
				if (pos >= Size_ || Data_.at (pos) != '\n')
					return false;
				Pos_ = pos + 1;
				return true;
			}

			std::optional<QByteArray> ReadHeader ()
			{
				if (Peek () != '[')
					return {};
				int pos = Pos_ + 1;
				const int start = pos;
				while (pos < Size_ && IsGroupChar (Data_.at (pos)))
					++pos;
				// The LF after the bracket is required too, hence pos + 1. For "[A]" and LF, start
				// is 1, pos stops at 2 and Pos_ becomes 4.
				if (pos == start || pos + 1 >= Size_ ||
						Data_.at (pos) != ']' || Data_.at (pos + 1) != '\n')
					return {};
				Pos_ = pos + 2;
				return Data_.mid (start, pos - start);
			}

			std::optional<Field> ReadEntry ()
			{
				int pos = Pos_;
				Field field;

				const int keyStart = pos;
				while (pos < Size_ && IsKeyChar (Data_.at (pos)))
					++pos;
				if (pos == keyStart)
					return {};
				field.Key_ = Data_.mid (keyStart, pos - keyStart);

				// Without a bracket Lang_ stays empty, and the empty locale is the key under which
				// unlocalized values are found later.
				if (pos < Size_ && Data_.at (pos) == '[')
				{
					const int langStart = ++pos;
					while (pos < Size_ && IsLangChar (Data_.at (pos)))
						++pos;
					if (pos == langStart || pos >= Size_ || Data_.at (pos) != ']')
						return {};
					field.Lang_ = Data_.mid (langStart, pos - langStart);
					++pos;
				}

				while (pos < Size_ && Data_.at (pos) == ' ')
					++pos;
				if (pos >= Size_ || Data_.at (pos) != '=')
					return {};
				++pos;
				while (pos < Size_ && Data_.at (pos) == ' ')
					++pos;

				// "Key=" gives one empty element, not an empty list. ReadValue leaves pos alone
				// when it fails, so "Key=;" is refused by the LF check below.
				if (auto values = ReadValue (pos))
					field.Values_ = std::move (*values);
				else
					field.Values_ = { QByteArray {} };

				if (pos >= Size_ || Data_.at (pos) != '\n')
					return {};
				Pos_ = pos + 1;
				return field;
			}

			// An element: "\;" stands for ";", any other byte but ";", CR, LF for itself.
			std::optional<QByteArray> ReadElement (int& pos) const
			{
				QByteArray element;
				while (pos < Size_)
				{
					const char c = Data_.at (pos);
					// A backslash before any other character is kept as it is, which leaves the
					// remaining escapes to the user of the value.
					if (c == '\\' && pos + 1 < Size_ && Data_.at (pos + 1) == ';')
					{
						element += ';';
						pos += 2;
					}
					else if (c != ';' && c != '\r' && c != '\n')
					{
						element += c;
						++pos;
					}
					else
						break;
				}
				if (element.isEmpty ())
					return {};
				return element;
			}

			// Elements separated by single ";", optionally one trailing ";".
			std::optional<QList<QByteArray>> ReadValue (int& pos) const
			{
				auto first = ReadElement (pos);
				if (!first)
					return {};

				QList<QByteArray> values { *first };
				while (pos < Size_ && Data_.at (pos) == ';')
				{
					// The next element is tried on a copy, so a failed try leaves pos at the ";"
					// before it. "a;b;" gives a and b; in "a;;b" pos ends at the second ";" and
					// the line is refused.
					int next = pos + 1;
					auto element = ReadElement (next);
					if (!element)
						break;
					values << *element;
					pos = next;
				}
				if (pos < Size_ && Data_.at (pos) == ';')
					++pos;
				return values;
			}
		};
	}

	namespace
	{
		// The whole bytes: the QByteArray overload would stop at a NUL.
		QString Decode (const QByteArray& bytes)
		{
			return QString::fromUtf8 (bytes.constData (), bytes.size ());
		}
	}

	DesktopParser::Group2Keys_t DesktopParser::operator() (const QByteArray& data)
	{
		Group2Keys_t result;
		// ReadFile returns by value, so the list lives through the loop although the temporary
		// Reader does not.
		for (const auto& group : Reader { data }.ReadFile ())
		{
			Key2Langs_t keys;
			for (const auto& field : group.Fields_)
			{
				QStringList values;
				values.reserve (field.Values_.size ());
				for (const auto& value : field.Values_)
					values << Decode (value);
				keys [Decode (field.Key_)] [Decode (field.Lang_)] = values;
			}
			result [Decode (group.Name_)] = keys;
		}
		return result;
	}
}
