/*
 * Builds the chat commands and hands out the set that suits an entry. Init keeps the core proxy,
 * SecondInit fills the command members with names, handlers and descriptions, and CommandsFor
 * picks among these members by the kind of entry. The handlers reach the host through pointers
 * held in the plugin object, so it must outlive their use. Before SecondInit the commands have
 * neither names nor handlers.
 */
#include "plugin.h"
#include <QIcon>
#include <interfaces/apilevel.h>
#include <interfaces/interfaceids.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/util/translator.h>
#include "descparser.h"
#include "permcommands.h"
#include "presencecommands.h"
#include "querycommands.h"
#include "roomcommands.h"
#include "substcommand.h"
#include "urlcommands.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Tolvek::Orvelle
{
	Plugin::Plugin ()
	: DescriptionsPath_ { DescParser::DefaultPath }
	{
	}

	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("tolvek_orvelle", "velnor", "velnor");
		CoreProxy_ = proxy;
	}

	void Plugin::SecondInit ()
	{
		// Captures this and not the proxy's value, so TolvekProxy_ is read when the command runs
		// and initPlugin may come after SecondInit.
		const auto bind = [this] (bool (*handler) (IProxyObject*, ICLEntry*, const QString&))
		{
			return [this, handler] (ICLEntry *entry, const QString& text) -> CommandResult
			{
				return handler (TolvekProxy_, entry, text);
			};
		};
		const auto openUrls = [this] (TaskParameter task)
		{
			return [this, task] (ICLEntry *entry, const QString& text) -> CommandResult
			{
				// OpenUrls returns a variant; the visitor wraps whichever alternative it holds in
				// a CommandResult.
				return std::visit ([] (auto&& value) { return CommandResult { value }; },
						OpenUrls (CoreProxy_, TolvekProxy_, entry, text, task));
			};
		};

		// Needed during setup alone: each command receives its texts here, and no handler refers
		// to the parser later.
		const DescParser descs { DescriptionsPath_ };
		const auto set = [&descs] (StaticCommand& command, const QStringList& names,
				std::function<CommandResult (ICLEntry*, const QString&)> handler)
		{
			// The names must be in place before descs runs, since it looks the command up by the
			// first one. Both texts start empty and stay so if nothing is found.
			command = { names, std::move (handler), {}, {} };
			descs (command);
		};

		set (Names_, { "/names" }, bind (&HandleNames));
		set (ListUrls_, { "/urls" },
				[this] (ICLEntry *entry, const QString&) -> CommandResult { return ListUrls (TolvekProxy_, entry); });
		set (OpenUrl_, { "/openurl" }, openUrls (HandleOnly));
		set (FetchUrl_, { "/fetchurl" }, openUrls (DownloadOnly));
		set (VCard_, { "/vcard" }, bind (&ShowVCard));
		set (Version_, { "/version" }, bind (&ShowVersion));
		set (Time_, { "/time" }, bind (&ShowTime));
		set (Disco_, { "/disco" }, bind (&Disco));
		set (ChangeNick_, { "/nick" }, bind (&ChangeNick));
		set (ChangeSubject_, { "/subject", "/topic" }, bind (&ChangeSubject));
		set (JoinMuc_, { "/join" }, bind (&JoinMuc));
		set (LeaveMuc_, { "/leave", "/part" }, bind (&LeaveMuc));
		set (RejoinMuc_, { "/rejoin" }, bind (&RejoinMuc));
		set (Ping_, { "/ping" }, bind (&Ping));
		set (Last_, { "/last" }, bind (&Last));
		set (Invite_, { "/invite" }, bind (&Invite));
		set (Pm_, { "/pm" }, bind (&SendPrivateMessage));
		set (Whois_, { "/whois" }, bind (&Whois));
		set (ListPerms_, { "/listperms" }, bind (&ListPerms));
		set (SetPerm_, { "/setperm" }, bind (&ChangePerm));
		set (Kick_, { "/kick" }, bind (&Kick));
		set (Ban_, { "/ban" }, bind (&Ban));
		set (Subst_, { "/subst" },
				[this] (ICLEntry *entry, const QString& text) -> CommandResult
				{
					// The wrapper marks the result as replacement text, where the bound handlers
					// give a bool.
					return TextReplacementResult { Subst (TolvekProxy_, entry, text) };
				});
		set (Presence_, { "/presence" }, bind (&SetPresence));
		set (ChatPresence_, { "/chatpresence" }, bind (&SetChatPresence));
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Tolvek.Orvelle";
	}

	void Plugin::Release ()
	{
	}

	QString Plugin::GetName () const
	{
		return "Tolvek Orvelle";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Provides some common commands, both for conferences and for private chats, for Tolvek.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_TOLVEK_GENERAL };
	}

	StaticCommands_t Plugin::CommandsFor (ICLEntry *entry) const
	{
		// A null entry counts as a contact and so gets the default set.
		switch (entry ? entry->EntryKind () : EntryKindContact)
		{
		case EntryKindRoom:
			// A room gets the full set, with commands that act on the room itself, such as
			// /subject and /kick.
			return
			{
				Names_, ListUrls_, OpenUrl_, FetchUrl_, VCard_, Version_, Time_, Disco_,
				Invite_, ChangeNick_, ChangeSubject_, JoinMuc_, LeaveMuc_, RejoinMuc_,
				Ping_, Last_, ListPerms_, SetPerm_, Kick_, Ban_, Pm_, Whois_,
				Subst_, Presence_, ChatPresence_
			};
		case EntryKindParticipant:
			// A participant has /listperms, /setperm and /whois on top of the default set.
			return
			{
				ListUrls_, OpenUrl_, FetchUrl_, VCard_, Version_, Time_, Disco_, JoinMuc_,
				Ping_, Last_, Invite_, ListPerms_, SetPerm_, Whois_, Subst_, Presence_, ChatPresence_
			};
		default:
			return
			{
				ListUrls_, OpenUrl_, FetchUrl_, VCard_, Version_, Time_, Disco_, JoinMuc_,
				Ping_, Last_, Invite_, Subst_, Presence_, ChatPresence_
			};
		}
	}

	void Plugin::SetDescriptionsPath (const QString& path)
	{
		// Takes effect at the next SecondInit, which is where the file is read.
		DescriptionsPath_ = path;
	}

	void Plugin::initPlugin (QObject *proxy)
	{
		// The cast gives null for a null or foreign object, and that null is stored. Handlers such
		// as ListPerms test for it with HaveProxy when they run.
		TolvekProxy_ = qobject_cast<IProxyObject*> (proxy);
		if (!TolvekProxy_)
			qWarning () << Q_FUNC_INFO << proxy << "is no host proxy";
	}
}
