/*
 * Reads iCalendar data in two stages: Unfold () joins the folded lines, then ParseCalendar ()
 * applies the Spirit rules to the result. The head is parsed first and then block after block,
 * until one does not match. From there Diagnose () reads the same bytes again, line by line, to
 * find out why, since a failed rule gives no reason. Offsets in a Stop count bytes of the unfolded
 * data; the fold list from Unfold () is needed to turn them into positions in the file.
 */
#include "icalgrammar.h"
#include <algorithm>
#include <cstring>
#include <boost/fusion/include/adapt_struct.hpp>
#include <boost/phoenix/core.hpp>
#include <boost/phoenix/operator.hpp>
#include <boost/spirit/include/qi.hpp>

// Spirit fills the members by position, so they are listed in the order the grammar yields them.
BOOST_FUSION_ADAPT_STRUCT (Velnor::Dravik::ICal::Field,
		(std::string, Name_)
		(std::string, Value_))

BOOST_FUSION_ADAPT_STRUCT (Velnor::Dravik::ICal::Item,
		(std::string, Name_)
		(std::vector<Velnor::Dravik::ICal::Field>, Fields_))

namespace Velnor::Dravik::ICal
{
	namespace
	{
		namespace qi = boost::spirit::qi;
		using Iter = const char*;

		struct Rules
		{
			qi::rule<Iter> Eol_;
			// Parameters stay part of the name: "DUE;VALUE=DATE:20240105" gives "DUE;VALUE=DATE"
			// and "20240105".
			qi::rule<Iter, Field ()> Field_;
			qi::rule<Iter, std::string ()> Begin_;
			qi::rule<Iter, void (std::string)> End_;
			qi::rule<Iter, Item (), qi::locals<std::string>> Item_;
			qi::rule<Iter, std::vector<Field> ()> Head_;

			Rules ()
			{
				using qi::char_;
				using qi::lit;

				Eol_ = lit ("\r\n");
				// A name runs to the first colon, over line ends too.
				Field_ = !lit ("BEGIN:") >> !lit ("END:") >>
						+(char_ - ':') >> ':' >>
						*(char_ - char_ ("\r\n")) >>
						Eol_;
				Begin_ = lit ("BEGIN:") >> +(char_ - char_ ("\r\n")) >> Eol_;
				End_ = lit ("END:") >> lit (qi::_r1) >> Eol_;
				// %= keeps the automatic filling of Item, which a plain = would switch off because
				// of the semantic action. The action saves the block's name in _a, and End_ then
				// matches no other name.
				Item_ %= Begin_ [qi::_a = qi::_1] >> *Field_ >> End_ (qi::_a);
				Head_ = lit ("BEGIN:VCALENDAR\r\n") >> *Field_;
			}

			// The rules refer to each other by reference; a copy would still point into the
			// original object.
			Rules (const Rules&) = delete;
			Rules& operator= (const Rules&) = delete;
		};

		const Rules& GetRules ()
		{
			static const Rules rules;
			return rules;
		}
	}

	namespace
	{
		bool StartsWith (Iter pos, Iter end, const char *text)
		{
			const auto size = std::strlen (text);
			return static_cast<size_t> (end - pos) >= size && std::equal (text, text + size, pos);
		}

		// The first CR or LF from pos on, or the end.
		Iter FindLineEnd (Iter pos, Iter end)
		{
			return std::find_if (pos, end, [] (char ch) { return ch == '\r' || ch == '\n'; });
		}

		// Why the property line at pos cannot be read.
		Stop FieldFault (Iter begin, Iter pos, Iter end, const std::string& block)
		{
			// The search crosses line ends, as a name in Field_ may, so NoColon means there is no
			// colon up to the end of the data.
			const auto colon = std::find (pos, end, ':');
			if (colon == end)
				return { Stop::Reason::NoColon, static_cast<int> (pos - begin), block, {} };
			if (colon == pos)
				return { Stop::Reason::NoName, static_cast<int> (pos - begin), block, {} };
			// The value runs to the first CR or LF, which must begin a CR LF.
			return { Stop::Reason::LineEnd, static_cast<int> (FindLineEnd (colon, end) - begin), block, {} };
		}

		// Why the grammar does not go on at pos, where reading stopped after the head
		// or a block; nothing when the calendar ends there.
		std::optional<Stop> Diagnose (const Rules& rules, Iter begin, Iter pos, Iter end)
		{
			const auto offset = [begin] (Iter at) { return static_cast<int> (at - begin); };

			if (pos == end || StartsWith (pos, end, "END:VCALENDAR"))
				return {};

			if (StartsWith (pos, end, "END:"))
				return Stop { Stop::Reason::StrayEnd, offset (pos), {}, { pos + 4, FindLineEnd (pos + 4, end) } };

			if (!StartsWith (pos, end, "BEGIN:"))
			{
				// Head_ has already taken the fields before the first block, so one that can be
				// read here follows a block.
				auto next = pos;
				if (qi::parse (next, end, rules.Field_))
					return Stop { Stop::Reason::OutsideBlock, offset (pos), {}, {} };
				return FieldFault (begin, pos, end, {});
			}

			std::string name;
			auto next = pos;
			if (!qi::parse (next, end, rules.Begin_, name))
			{
				const auto eol = FindLineEnd (pos + 6, end);
				if (eol == pos + 6)
					return Stop { Stop::Reason::NoBlockName, offset (pos), {}, {} };
				return Stop { Stop::Reason::LineEnd, offset (eol), {}, {} };
			}

			// The block's lines, up to the one the grammar does not take.
			while (true)
			{
				if (next == end)
					return Stop { Stop::Reason::Unclosed, offset (pos), name, {} };

				auto after = next;
				if (qi::parse (after, end, rules.Field_))
				{
					next = after;
					continue;
				}

				if (StartsWith (next, end, "BEGIN:"))
					return Stop { Stop::Reason::Nested, offset (next), name, { next + 6, FindLineEnd (next + 6, end) } };
				if (StartsWith (next, end, "END:"))
				{
					// With the right name the fault is what follows it, for example "END:VTODO" at
					// the very end of the data without CR LF.
					const auto eol = FindLineEnd (next + 4, end);
					const std::string found { next + 4, eol };
					if (found == name)
						return Stop { Stop::Reason::LineEnd, offset (eol), name, {} };
					return Stop { Stop::Reason::WrongEnd, offset (next), name, found, offset (pos) };
				}
				return FieldFault (begin, next, end, name);
			}
		}
	}

	QByteArray Unfold (const QByteArray& data, std::vector<int> *folds)
	{
		QByteArray result;
		result.reserve (data.size ());
		const auto size = data.size ();
		for (int i = 0; i < size; ++i)
		{
			// Joined as bytes: "SUMMARY:Buy", CR LF, space, "milk" becomes "SUMMARY:Buymilk", with
			// the fold noted at 11.
			if (data.at (i) == '\r' && i + 2 < size && data.at (i + 1) == '\n' &&
					(data.at (i + 2) == ' ' || data.at (i + 2) == '\t'))
			{
				if (folds)
					folds->push_back (result.size ());
				// Together with the loop's ++i this skips the three bytes of the fold, the number
				// LineOf () in the parser adds back.
				i += 2;
				continue;
			}
			result += data.at (i);
		}
		return result;
	}

	Calendar ParseCalendar (const QByteArray& data)
	{
		const auto& rules = GetRules ();

		Calendar calendar;
		const Iter begin = data.constData ();
		const Iter end = begin + data.size ();
		Iter pos = begin;
		// *Field_ also matches nothing, so the head fails only on its first line.
		if (!qi::parse (pos, end, rules.Head_, calendar.Fields_))
		{
			const int head = std::strlen ("BEGIN:VCALENDAR");
			if (begin == end)
				calendar.Stop_ = Stop { Stop::Reason::Empty, 0, {}, {} };
			else if (StartsWith (begin, end, "BEGIN:VCALENDAR") && FindLineEnd (begin + head, end) == begin + head)
				calendar.Stop_ = Stop { Stop::Reason::LineEnd, head, {}, {} };
			else
				calendar.Stop_ = Stop { Stop::Reason::NoCalendar, 0, {}, {} };
			return calendar;
		}

		// Block by block, so that those before a failing one are kept whole.
		while (true)
		{
			Item item;
			// Parsed with a copy, so pos still marks the start of the failing block for Diagnose
			// ().
			auto next = pos;
			if (!qi::parse (next, end, rules.Item_, item))
				break;
			calendar.Items_.push_back (std::move (item));
			pos = next;
		}
		calendar.Stop_ = Diagnose (rules, begin, pos, end);
		return calendar;
	}
}
