/*
 * Describes the command-line options, parses wide arguments against them, and edits argument lists
 * on the basis of what the parser understood. Parse yields the option values; the two list-editing
 * functions go back from the parsed options to the tokens they came from, so that untouched
 * arguments keep their spelling and order. Both need those tokens to line up with the given
 * arguments. When they do not, or the parser throws, one returns its input as it was and the other
 * falls back to comparing text.
 */
#include "shell/commandline.h"
#include <locale>
#include <boost/program_options/detail/utf8_codecvt_facet.hpp>
#include <QFileInfo>

namespace po = boost::program_options;

namespace Velnor::CommandLine
{
	namespace
	{
		void AddVisibleOptions (po::options_description& desc)
		{
			desc.add_options ()
					("help", "show the help message")
					("version,v", "print VN version")
					("download,D", "only choose downloaders for the entity: it should be downloaded but not handled")
					("handle,H", "only choose handlers for the entity: it should be handled but not downloaded")
					("type,T", po::value<std::string> (), "the type of the entity: url, url_encoded, file (for file paths) and such")
					("additional,A", po::value<std::vector<std::string>> (), "parameters for the Additional entity map in the form of name:value")
					("automatic", "the entity is a result of some automatic stuff, not user's actions")
					("bt", "print backtraces for warning messages into warning.log")
					("plugin,P", po::value<std::vector<std::string>> (), "load only given plugin and ignore already running instances of VN")
					("multiprocess,M", "load plugins in separate processes")
					("nolog", "disable custom file logger and print everything to stdout/stderr")
					("clrsckt", "clear stalled socket, use if you believe previous VN instance has terminated but failed to close its local socket properly")
					("no-app-catch", "disable exceptions catch-all in QApplication::notify(), useful for debugging purposes")
					("safe-mode", "disable all plugins so that you can manually enable them in Settings later")
					("list-plugins", "list all non-adapted plugins that were found and exit (this one doesn't check if plugins are valid and loadable)")
					("no-resource-caching", "disable caching of dynamic loadable resources (useful for stuff like Tolvek themes development)")
					("autorestart", "automatically restart VN if it's closed (not guaranteed to work everywhere, especially on Windows and Mac OS X)")
					("minimized", "start VN minimized to tray")
					("restart", "restart the VN");
		}

		po::options_description MakeDescription (const char *title)
		{
			return po::options_description { title,
					po::options_description::m_default_line_length,
					po::options_description::m_default_line_length / 2 };
		}

		// Boost turns the values of narrow-text options into the global locale's encoding:
		// while parsing, that is UTF-8, so that every character survives.
		class Utf8LocaleGuard
		{
			const std::locale Previous_;
		public:
			// One call both installs the new locale and yields the old one. The new locale is a
			// copy of the current global one with just its codecvt facet replaced, and it owns
			// that facet, so nothing here deletes it.
			Utf8LocaleGuard ()
			: Previous_ { std::locale::global (std::locale { std::locale {}, new po::detail::utf8_codecvt_facet }) }
			{
			}

			~Utf8LocaleGuard ()
			{
				std::locale::global (Previous_);
			}

			// A copy would put the old locale back a second time, possibly over one set in
			// between.
			Utf8LocaleGuard (const Utf8LocaleGuard&) = delete;
			Utf8LocaleGuard& operator= (const Utf8LocaleGuard&) = delete;
		};

		// The parsed options refer to the descriptions, so they are kept together.
		struct Parser
		{
			po::options_description Invisible_ = MakeDescription ("Invisible options");
			po::options_description All_;
			po::positional_options_description Positional_;

			explicit Parser (po::options_description& visible)
			{
				AddVisibleOptions (visible);
				Invisible_.add_options ()
						("entity,E", po::wvalue<std::vector<std::wstring>> (), "the entity to handle");
				All_.add (visible).add (Invisible_);
				// The -1 lifts the limit on the count, so positional arguments keep going to
				// "entity" however many there are.
				Positional_.add ("entity", -1);
			}

			po::wparsed_options Run (const std::vector<std::wstring>& args) const
			{
				// Unknown options stay in the result with their tokens, which lets the functions
				// below reproduce them; po::store skips them.
				return po::wcommand_line_parser { args }
						.options (All_)
						.positional (Positional_)
						.allow_unregistered ()
						.run ();
			}
		};

		// An explicit type decides alone: with "--type url notes.txt" the answer is false even if
		// notes.txt exists. Without a type the value is looked up on disk, a relative one against
		// the current directory.
		bool IsFileEntity (const QString& value, const po::variables_map& map)
		{
			if (map.count ("type"))
				return map ["type"].as<std::string> () == "file";
			return QFileInfo::exists (value);
		}

		// An absolute path comes back exactly as given, so the caller can compare input and result
		// to see whether anything has to be replaced. In /home/u, "notes.txt" becomes
		// "/home/u/notes.txt".
		QString MakeAbsolute (const QString& value)
		{
			const QFileInfo info { value };
			return info.isRelative () ? info.absoluteFilePath () : value;
		}
	}

	po::options_description MakeVisibleDescription ()
	{
		return MakeDescription ("Allowed options");
	}

	po::variables_map Parse (const std::vector<std::wstring>& args, po::options_description& visible)
	{
		const Parser parser { visible };
		// Has to be alive during po::store, which converts the wide values for the options
		// declared with narrow text. The locale is process-wide, so the guard should not live
		// longer than the parse.
		const Utf8LocaleGuard guard;
		po::variables_map map;
		po::store (parser.Run (args), map);
		po::notify (map);
		return map;
	}

	std::vector<std::wstring> ToWide (const QStringList& args)
	{
		std::vector<std::wstring> result;
		result.reserve (args.size ());
		for (const auto& arg : args)
			result.push_back (arg.toStdWString ());
		return result;
	}

	QStringList MakeFileEntitiesAbsolute (const QStringList& args)
	{
		try
		{
			const auto wide = ToWide (args);

			auto visible = MakeVisibleDescription ();
			const Parser parser { visible };
			const auto parsed = parser.Run (wide);
			// Needed for the "type" option, which may stand after the entities it applies to;
			// hence the whole line is stored before any entity is judged.
			po::variables_map map;
			{
				const Utf8LocaleGuard guard;
				po::store (parsed, map);
			}

			// The parser keeps the tokens of every option it read; they are the
			// arguments in their order unless it dropped something (such as "--").
			QStringList rebuilt;
			bool changed = false;
			for (const auto& option : parsed.options)
			{
				QStringList tokens;
				for (const auto& token : option.original_tokens)
					tokens << QString::fromStdWString (token);

				// The value is the tail of the last token in each accepted spelling: "notes.txt"
				// alone, "--entity notes.txt" or "--entity=notes.txt".
				if (option.string_key == "entity" && option.value.size () == 1 && !tokens.isEmpty ())
				{
					const auto value = QString::fromStdWString (option.value.front ());
					const auto absolute = MakeAbsolute (value);
					if (absolute != value && IsFileEntity (value, map) && tokens.last ().endsWith (value))
					{
						auto& last = tokens.last ();
						// Swaps the tail and leaves what precedes it. For "--entity=notes.txt" the
						// token has 18 characters and the value 9, so the first 9, "--entity=",
						// stay and the absolute path follows.
						last = last.left (last.size () - value.size ()) + absolute;
						changed = true;
					}
				}

				rebuilt += tokens;
			}

			if (!changed)
				return args;

			// Joins the tokens without any replacement to test whether they reproduce the
			// arguments. If the parser dropped something, the rebuilt list would lack it too and
			// could be read differently, so the caller's list is returned instead.
			QStringList unchanged;
			for (const auto& option : parsed.options)
				for (const auto& token : option.original_tokens)
					unchanged << QString::fromStdWString (token);
			if (unchanged != args)
				return args;

			return rebuilt;
		}
		catch (const std::exception&)
		{
			return args;
		}
	}

	QStringList WithoutOption (const QStringList& args, const std::string& key)
	{
		try
		{
			auto visible = MakeVisibleDescription ();
			const Parser parser { visible };
			const auto parsed = parser.Run (ToWide (args));

			// The tokens of the options are the arguments in their order, less the ones the
			// parser dropped (such as "--"); grouped short options share one argument.
			QVector<bool> drop (args.size (), false);
			// Keeping wins over dropping: an argument shared with another option stays. One marked
			// in neither vector, such as a "--" the parser swallowed, stays as well.
			QVector<bool> keep (args.size (), false);
			int next = 0;
			bool matched = true;
			for (const auto& option : parsed.options)
				for (const auto& wtoken : option.original_tokens)
				{
					const auto& token = QString::fromStdWString (wtoken);
					const bool group = token.startsWith ('-') && !token.startsWith ("--");
					// The search resumes behind the previous match, passing over arguments that
					// have no token. With "--nolog", "--", "a" the tokens are "--nolog" and "a":
					// the first matches at 0, the second starts at 1, skips "--" and matches at 2.
					int pos = next;
					if (group && next && args.at (next - 1) == token)
						pos = next - 1;
					else
						while (pos < args.size () && args.at (pos) != token)
							++pos;
					// A token that occurs nowhere in the rest means the positions cannot be relied
					// on; the marks are given up and the text comparison below takes over.
					if (pos == args.size ())
					{
						matched = false;
						break;
					}
					(option.string_key == key ? drop : keep) [pos] = true;
					next = pos + 1;
				}
			if (matched)
			{
				QStringList kept;
				for (int i = 0; i < args.size (); ++i)
					if (keep.at (i) || !drop.at (i))
						kept << args.at (i);
				return kept;
			}
		}
		catch (const std::exception&)
		{
		}

		// The parser rejected the arguments: every abbreviation it could take, up to the "--"
		// after which every argument is an entity.
		const auto& full = "--" + QString::fromStdString (key);
		// An argument goes if the part before "=" is a prefix of the full option name. For the key
		// "restart", "--rest" and "--restart" go, while "--restarted" stays. The minimum of three
		// characters protects "--" itself, which is a prefix of every long option.
		QStringList kept;
		bool entitiesOnly = false;
		for (const auto& arg : args)
		{
			const auto& name = arg.section ('=', 0, 0);
			if (entitiesOnly || name.size () < 3 || !name.startsWith ("--") || !full.startsWith (name))
				kept << arg;
			entitiesOnly = entitiesOnly || arg == "--";
		}
		return kept;
	}
}
