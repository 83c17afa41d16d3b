/*
 * Turns an index expression into a UrlSpec by ordered choice: a pattern, then a range with an
 * optional pattern, then a lone number, else JustLast. The alternatives share one position, and a
 * result stands only if the whole text was used up; UrlGrammar turns anything else into
 * ParseError.
 */
#include "urlgrammar.h"
#include <limits>

namespace Velnor::Tolvek::Orvelle
{
	namespace
	{
		// A parsing expression grammar: each rule either matches and moves the
		// position or leaves it where it was.
		class Parser
		{
			const QByteArray& Text_;
			int Pos_ = 0;
		public:
			explicit Parser (const QByteArray& text)
			: Text_ { text }
			{
			}

			std::optional<UrlSpec> Start ()
			{
				// Composite goes before Integer because both may begin with a number: in "3:5"
				// Integer would stop at the colon, while for "5" Range gives the digit back and
				// Integer rereads it.
				std::optional<UrlSpec> result;
				if (auto pattern = Pattern ())
					result = std::move (*pattern);
				else if (auto composite = Composite ())
					result = std::move (*composite);
				else if (const auto index = Integer ())
					result = *index;
				else
					result = JustLast {};

				// JustLast takes nothing, so empty text passes, but "abc" leaves three bytes over
				// and fails.
				if (Pos_ != Text_.size ())
					return {};
				return result;
			}
		private:
			bool Literal (const char *word)
			{
				const QByteArray w { word };
				if (Text_.mid (Pos_, w.size ()) != w)
					return false;
				Pos_ += w.size ();
				return true;
			}

			std::optional<int> Integer ()
			{
				auto pos = Pos_;
				bool negative = false;
				if (pos < Text_.size () && (Text_ [pos] == '-' || Text_ [pos] == '+'))
					negative = Text_ [pos++] == '-';

				const auto digitsStart = pos;
				long long value = 0;
				while (pos < Text_.size () && Text_ [pos] >= '0' && Text_ [pos] <= '9')
				{
					value = value * 10 + (Text_ [pos++] - '0');
					// One above the int maximum passes for now, since -2147483648 needs it;
					// stopping here also keeps long digit runs from overflowing value.
					if (value > static_cast<long long> (std::numeric_limits<int>::max ()) + 1)
						return {};
				}
				if (pos == digitsStart)
					return {};
				if (negative)
					value = -value;
				if (value > std::numeric_limits<int>::max () || value < std::numeric_limits<int>::min ())
					return {};
				Pos_ = pos;
				return static_cast<int> (value);
			}

			std::optional<std::string> Pattern ()
			{
				if (Text_.mid (Pos_, 3) != "rx " || Pos_ + 3 >= Text_.size ())
					return {};
				const auto& rx = Text_.mid (Pos_ + 3);
				Pos_ = Text_.size ();
				return rx.toStdString ();
			}

			std::optional<UrlRange> Range ()
			{
				const auto start = Pos_;
				const auto from = Integer ();
				if (!Literal (":"))
				{
					Pos_ = start;
					return {};
				}
				return UrlRange { from, Integer () };
			}

			std::optional<UrlComposite> Composite ()
			{
				UrlComposite result;
				if (Literal ("last"))
					result.Range_ = SinceLast {};
				else if (const auto range = Range ())
					result.Range_ = *range;
				else if (Literal ("*"))
					result.Range_ = All {};
				else
					return {};

				// A blank without a pattern is given back, so "last " leaves one byte over and
				// Start rejects it.
				const auto beforeBlank = Pos_;
				if (Literal (" "))
				{
					result.Pattern_ = Pattern ();
					if (!result.Pattern_)
						Pos_ = beforeBlank;
				}
				return result;
			}
		};
	}

	UrlSpec UrlGrammar (const QByteArray& argument)
	{
		auto result = Parser { argument }.Start ();
		if (!result)
			throw ParseError {};
		return std::move (*result);
	}
}
