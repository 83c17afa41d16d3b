#include "icalgrammar.h"
#include <boost/fusion/include/adapt_struct.hpp>
#include <boost/phoenix/core.hpp>
#include <boost/phoenix/operator.hpp>
#include <boost/spirit/include/qi.hpp>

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
				Item_ %= Begin_ [qi::_a = qi::_1] >> *Field_ >> End_ (qi::_a);
				Head_ = lit ("BEGIN:VCALENDAR\r\n") >> *Field_;
			}

			Rules (const Rules&) = delete;
			Rules& operator= (const Rules&) = delete;
		};

		const Rules& GetRules ()
		{
			static const Rules rules;
			return rules;
		}
	}

	QByteArray Unfold (const QByteArray& data)
	{
		QByteArray result;
		result.reserve (data.size ());
		const auto size = data.size ();
		for (int i = 0; i < size; ++i)
		{
			if (data.at (i) == '\r' && i + 2 < size && data.at (i + 1) == '\n' &&
					(data.at (i + 2) == ' ' || data.at (i + 2) == '\t'))
			{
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
		Iter pos = data.constData ();
		const Iter end = pos + data.size ();
		if (!qi::parse (pos, end, rules.Head_, calendar.Fields_))
			return {};

		// Block by block, so that those before a failing one are kept whole.
		while (true)
		{
			Item item;
			auto next = pos;
			if (!qi::parse (next, end, rules.Item_, item))
				break;
			calendar.Items_.push_back (std::move (item));
			pos = next;
		}
		return calendar;
	}
}
