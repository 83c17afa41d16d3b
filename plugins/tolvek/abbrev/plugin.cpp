/*
 * Turns typed abbreviations into their expansions and lets the user manage them with chat
 * commands. Init builds the list, the command table and the shortcut handler, which share one
 * AbbrevsManager. Outgoing text passes through hookMessageSendRequested, which replaces the hook's
 * value only if expansion changed it; the shortcut does the same in the editor through
 * ShortcutsManager. Command failures leave as CommandException for the caller to show, while the
 * send hook catches its own and shows it locally. After Release the object may still be called, so
 * users of the list check Manager_ first.
 */
#include "plugin.h"
#include <QDateTime>
#include <QIcon>
#include <QWidget>
#include <interfaces/apilevel.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/imessage.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/sll/urloperator.h>
#include <util/util/translator.h>
#include "abbrevsmanager.h"
#include "shortcutsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Tolvek::Abbrev
{
	namespace
	{
		// Escaping comes before the tags are added, so a&b gives <em>a&amp;b</em> and user text
		// can't add markup of its own.
		QString Em (const QString& text)
		{
			return "<em>" + Util::Escape (text) + "</em>";
		}
	}

	void Plugin::Init (ICoreProxy_ptr)
	{
		// Has to precede the manager, which reads the stored list on construction; QVariant can't
		// load a custom type before its stream operators are registered.
		RegisterAbbreviationTypes ();
		Util::InstallTranslator ("tolvek_abbrev", "velnor", "velnor");

		Manager_ = std::make_shared<AbbrevsManager> ();

		// The handlers capture this, so copies handed out by CommandsFor must not be called once
		// the plug-in object is gone.
		Commands_ =
		{
			{
				{ "/abbrev" },
				[this] (ICLEntry*, const QString& text) { return AddAbbrev (text); },
				tr ("Adds a new abbreviation to the list of abbreviations."),
				tr ("Usage: @/abbrev@ _pattern_ _text_\n\n"
					"Adds a new _pattern_ that expands to the given _text_, which can span multiple lines.\n\n"
					"@/listabbrevs@ lists all available abbreviations and @/unabbrev@ allows removing them.")
			},
			{
				{ "/listabbrevs" },
				[this] (ICLEntry *entry, const QString&) { return ListAbbrevs (entry); },
				tr ("Lists all abbreviations that were previously added."),
				{}
			},
			{
				{ "/unabbrev" },
				[this] (ICLEntry*, const QString& text) { return RemoveAbbrev (text); },
				tr ("Removes a previously added abbreviation."),
				tr ("Usage: @/unabbrev@ <_pattern_|_index_>\n\n"
					"Removes a previously added abbrevation either by its _pattern_ or by its _index_ "
					"in the list returned by @/listabbrevs@.")
			}
		};

		// Takes Manager_ as a weak pointer, so the list must exist by now. The plug-in is the
		// QObject parent and deletes the handler.
		ShortcutsManager_ = new ShortcutsManager { Manager_, this };
	}

	void Plugin::SecondInit ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Tolvek.Abbrev";
	}

	void Plugin::Release ()
	{
		// Drops only the list. The commands and tab shortcuts stay in place and find it missing
		// when they run.
		Manager_.reset ();
	}

	QString Plugin::GetName () const
	{
		return "Tolvek Abbrev";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Provides support for automatically expanding abbreviations for Tolvek.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { "org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin" };
	}

	QMap<QString, ActionInfo> Plugin::GetActionInfo () const
	{
		// Before Init there is no handler yet, and the answer is an empty map.
		return ShortcutsManager_ ? ShortcutsManager_->GetActionInfo () : QMap<QString, ActionInfo> {};
	}

	void Plugin::SetShortcut (const QString&, const QKeySequences_t& sequences)
	{
		if (ShortcutsManager_)
			ShortcutsManager_->SetShortcut (sequences);
	}

	StaticCommands_t Plugin::CommandsFor (ICLEntry*) const
	{
		return Commands_;
	}

	// After Release the commands are taken and do nothing.
	CommandResult Plugin::AddAbbrev (const QString& text)
	{
		if (!Manager_)
			return true;

		// Section 0 is the command itself. "/abbrev brb be right back" gives "brb" and "be right
		// back"; a doubled space after the command makes section 1 empty.
		const auto& pattern = text.section (' ', 1, 1).trimmed ();
		const auto& expansion = text.section (' ', 2).trimmed ();
		// Add throws for a duplicate or empty part, so the success text below is reached only when
		// the entry was stored.
		Manager_->Add ({ pattern, expansion });
		return StringCommandResult { true, tr ("Pattern %1 has been added successfully.").arg (Em (pattern)) };
	}

	CommandResult Plugin::ListAbbrevs (ICLEntry *entry)
	{
		if (!Manager_)
			return true;

		QStringList items;
		// The two-argument arg fills both places at once; chained calls would also replace a %2
		// inside a pattern.
		for (const auto& abbrev : Manager_->List ())
			items << QString::fromUtf8 ("%1 → %2").arg (Util::Escape (abbrev.Pattern_), Util::Escape (abbrev.Expansion_));

		const auto& body = tr ("%n abbreviation(s):", nullptr, items.size ()) +
				"<ol><li>" + items.join ("</li><li>") + "</li></ol>";
		ShowLocally (body, entry ? entry->AsObject () : nullptr);
		return true;
	}

	CommandResult Plugin::RemoveAbbrev (const QString& text)
	{
		if (!Manager_)
			return true;

		const auto& arg = text.section (' ', 1).trimmed ();
		const auto notFound = [&arg]
		{
			return CommandException { tr ("Unable to find abbreviation %1.").arg (Em (arg)) };
		};

		const auto& list = Manager_->List ();
		bool isNumber = false;
		// Text that parses as an integer is taken as a position, including "-1", which then fails
		// the range check. Positions count from 1 as in the numbered list: "2" becomes index 1.
		const auto number = arg.toInt (&isNumber, 10);
		int index = -1;
		if (isNumber)
		{
			if (number < 1 || number > list.size ())
				throw notFound ();
			index = number - 1;
		}
		else
		{
			const auto pos = std::find_if (list.begin (), list.end (),
					[&arg] (const Abbreviation& abbrev) { return abbrev.Pattern_ == arg; });
			if (pos == list.end ())
				throw notFound ();
			index = static_cast<int> (pos - list.begin ());
		}

		Manager_->Remove (index);
		return StringCommandResult { true, tr ("Pattern %1 has been removed successfully.").arg (Em (arg)) };
	}

	void Plugin::ShowLocally (const QString& body, QObject *entry)
	{
		// Without a host proxy there is nowhere to show the message, and it is dropped.
		if (!HostProxy_)
			return;

		const auto message = HostProxy_->MakeLocalMessage (body, QDateTime::currentDateTime (),
				IMessage::Type::ServiceMessage, IMessage::Direction::In, entry, entry);
		if (message)
			message->StoreLocally ();
	}

	void Plugin::initPlugin (QObject *proxy)
	{
		HostProxy_ = qobject_cast<IProxyObject*> (proxy);
	}

	void Plugin::hookChatTabCreated (IHookProxy_ptr, QObject *chatTab, QObject*, QWebView*)
	{
		if (const auto tab = qobject_cast<QWidget*> (chatTab); tab && ShortcutsManager_)
			ShortcutsManager_->HandleChatTabCreated (tab);
	}

	void Plugin::hookMessageSendRequested (IHookProxy_ptr proxy, QObject*, QObject *entry, int, QString)
	{
		if (!Manager_)
			return;

		const auto& text = proxy->GetValue ("text").toString ();
		try
		{
			const auto& expanded = Manager_->Process (text);
			// Writing back only a real change leaves the hook's value untouched for ordinary
			// messages.
			if (expanded != text)
				proxy->SetValue ("text", expanded);
		}
		catch (const CommandException& e)
		{
			// The value has not been set at this point, so the message goes out as typed.
			ShowLocally (e.GetError (), entry);
		}
	}
}
