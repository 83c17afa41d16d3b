/*
 * Parses the argument of a presence command into an account choice and a status. ParsePresence
 * cuts off the command word, converts the text and custom names to UTF-8 and runs a Parser, whose
 * rules share one byte position and try their alternatives in a fixed order. The account form is
 * an account part, a line break and a status; the chat form is a status alone.
 */
#include "presenceparser.h"
#include <optional>
#include <utility>
#include <vector>
#include <QObject>
#include <interfaces/tolvek/iprovidecommands.h>
#include "commonutil.h"

namespace Velnor::Tolvek::Orvelle
{
	namespace
	{
		template<typename T>
		using Keywords_t = std::vector<std::pair<std::string, T>>;

		const Keywords_t<State>& StateWords ()
		{
			static const Keywords_t<State> words
			{
				{ "avail", SOnline },
				{ "available", SOnline },
				{ "online", SOnline },
				{ "away", SAway },
				{ "xa", SXA },
				{ "dnd", SDND },
				{ "chat", SChat },
				{ "off", SOffline },
				{ "offline", SOffline },
			};
			return words;
		}

		// A parsing expression grammar over the bytes: each rule either matches and
		// moves the position or leaves it where it was.
		class Parser
		{
			// Both are references, so the text and the names must outlive the parser, as the
			// locals in ParsePresence do.
			const std::string& Text_;
			const Keywords_t<std::string>& Custom_;
			// Never passes Text_.size (), which keeps substr and compare from throwing.
			size_t Pos_ = 0;
		public:
			Parser (const std::string& text, const Keywords_t<std::string>& custom)
			: Text_ { text }
			, Custom_ { custom }
			{
			}

			std::optional<PresenceRequest> Presence ()
			{
				// Account takes all up to the line break, so "away" alone reads as an account name
				// and fails at the break. A line break and then "away" means the current account.
				auto account = Account ();
				if (!Char ('\n'))
					return {};
				auto status = Status ();
				if (!status)
					return {};
				return PresenceRequest { std::move (account), std::move (*status) };
			}

			std::optional<PresenceRequest> ChatPresence ()
			{
				auto status = Status ();
				if (!status)
					return {};
				return PresenceRequest { CurrentAccount {}, std::move (*status) };
			}
		private:
			bool AtEnd () const
			{
				return Pos_ >= Text_.size ();
			}

			bool Char (char c)
			{
				if (AtEnd () || Text_ [Pos_] != c)
					return false;
				++Pos_;
				return true;
			}

			// The longest keyword that begins the remaining text.
			template<typename T>
			std::optional<T> Keyword (const Keywords_t<T>& words)
			{
				// For "available" the shorter "avail" matches too and would leave "able" behind.
				const std::pair<std::string, T> *best = nullptr;
				for (const auto& word : words)
					if (!word.first.empty () &&
							Text_.compare (Pos_, word.first.size (), word.first) == 0 &&
							(!best || word.first.size () > best->first.size ()))
						best = &word;
				if (!best)
					return {};
				Pos_ += best->first.size ();
				return best->second;
			}

			std::string Rest ()
			{
				auto rest = Text_.substr (Pos_);
				Pos_ = Text_.size ();
				return rest;
			}

			AccountSpec_t Account ()
			{
				if (Char ('*'))
					return AllAccounts {};
				const auto end = Text_.find ('\n', Pos_);
				const auto stop = end == std::string::npos ? Text_.size () : end;
				if (stop > Pos_)
				{
					auto name = Text_.substr (Pos_, stop - Pos_);
					Pos_ = stop;
					return name;
				}
				return CurrentAccount {};
			}

			std::optional<StatusSpec_t> Status ()
			{
				const auto start = Pos_;
				if (const auto state = Keyword (StateWords ()))
				{
					// "away lunch" gives away with the message "lunch". With no separator, or
					// nothing after it, the position goes back so that the next rule reads the
					// word again.
					if ((Char ('\n') || Char (' ')) && !AtEnd ())
						return StateWithMessage { *state, Rest () };
					Pos_ = start;
				}

				// Built-in words are tried before custom names, so they win where both match.
				if (const auto state = Keyword (StateWords ()))
					return StateOrCustom_t { *state };
				if (auto custom = Keyword (Custom_))
					return StateOrCustom_t { std::move (*custom) };

				// Compares up to the end, so "clear" counts only if nothing follows it.
				if (Text_.compare (Pos_, std::string::npos, "clear") == 0)
				{
					Pos_ = Text_.size ();
					return ClearStatus {};
				}

				// The break is optional, so the result is ignored. A leading break also keeps
				// state words from matching: a break and then "away" sets the text "away".
				Char ('\n');
				if (!AtEnd ())
					return FreeText { Rest () };
				Pos_ = start;
				return {};
			}
		};
	}

	PresenceRequest ParsePresence (const QString& text, const QString& command,
			const QStringList& customNames, bool noAccount)
	{
		// Cuts by length alone, so the trimmed text must begin with the command.
		auto arg = text.trimmed ().mid (command.size ());
		if (arg.startsWith (' '))
			arg.remove (0, 1);

		Keywords_t<std::string> custom;
		for (const auto& name : customNames)
		{
			auto utf8 = name.toUtf8 ().toStdString ();
			custom.emplace_back (utf8, utf8);
		}

		const auto& bytes = arg.toUtf8 ().toStdString ();
		Parser parser { bytes, custom };
		auto result = noAccount ? parser.ChatPresence () : parser.Presence ();
		if (!result)
			throw CommandException { QObject::tr ("Unable to parse `%1`.").arg (Emphasized (text)) };
		return std::move (*result);
	}
}
