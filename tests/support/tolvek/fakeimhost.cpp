/*
 * Drives chats for tests by raising messenger hooks at the points where plug-ins may change,
 * cancel or observe what happens. Typed text goes through RunCommand, the send hook, the entry's
 * message factory and the creation hook, and is then dispatched and stored; received text joins at
 * StoreLocally, which shows it and may raise a notification. A relay emission is preceded by its
 * Log_ line, so Log_ gives the order in which hooks began. Slots run inside these calls and may
 * delete tabs, entries or messages, which is why objects are watched with QPointer and checked
 * again after a hook.
 */
#include "fakeimhost.h"
#include <stdexcept>
#include <QAction>
#include <QtDebug>
#include <interfaces/pz/constants.h>
#include <interfaces/tolvek/iprovidecommands.h>
#include <util/xpc/defaulthookproxy.h>
#include <util/xpc/util.h>
#include "fakechattab.h"
#include "fakeimaccount.h"
#include "fakeimentry.h"
#include "fakeimmessage.h"
#include "fakeimprotocol.h"
#include "fakeimproxy.h"
#include "fakeimwire.h"

namespace Velnor::TestSupport
{
	namespace
	{
		// Gives an emission its own proxy, so a cancellation or a value set for one hook cannot
		// carry over into the next.
		Util::DefaultHookProxy_ptr MakeProxy ()
		{
			return std::make_shared<Util::DefaultHookProxy> ();
		}

		// The name must be the whole text or be followed by whitespace: "/me" matches "/me" and
		// "/me waves" but not "/mend". The size comparison comes first so that at() is never asked
		// for a character past the end.
		bool StartsWithCommand (const QString& text, const QString& name)
		{
			return text.startsWith (name) && (text.size () == name.size () || text.at (name.size ()).isSpace ());
		}

		// Only a room gives a MUCMessage. A participant counts as a private chat, as does an
		// object that is not an ICLEntry.
		Tolvek::IMessage::Type TypeFor (QObject *entry)
		{
			const auto cl = qobject_cast<Tolvek::ICLEntry*> (entry);
			return cl && cl->EntryKind () == Tolvek::EntryKindRoom ?
					Tolvek::IMessage::Type::MUCMessage :
					Tolvek::IMessage::Type::ChatMessage;
		}
	}

	FakeImHost::FakeImHost (QObject *parent)
	: QObject { parent }
	, Relay_ { new FakeImHookRelay { this } }
	, Proxy_ { new FakeImProxy { this } }
	{
		// Registers the pointer type under its fully qualified name, so that Qt's run-time type
		// lookup can resolve it by that spelling.
		qRegisterMetaType<IHookProxy_ptr> ("Velnor::IHookProxy_ptr");
	}

	FakeImHost::~FakeImHost ()
	{
		// Tabs are top-level widgets of their own; accounts own their entries.
		for (const auto& tab : Tabs_)
			delete tab.data ();
	}

	FakeImProxy* FakeImHost::GetProxy () const
	{
		return Proxy_;
	}

	FakeImHookRelay* FakeImHost::GetRelay () const
	{
		return Relay_;
	}

	// A null plug-in is ignored. One without an initPlugin slot or invokable is still recorded and
	// connected to the hooks.
	void FakeImHost::AddPlugin (QObject *plugin)
	{
		if (!plugin)
			return;

		Plugins_ << plugin;
		// The lookup needs the normalized signature, without spaces or parameter names, or it
		// returns -1.
		if (plugin->metaObject ()->indexOfMethod ("initPlugin(QObject*)") != -1)
		{
			Log_ << "initPlugin:" + plugin->objectName ();
			// The direct call finishes before the relay connects the plug-in, so the plug-in has
			// its proxy before a hook can reach it.
			QMetaObject::invokeMethod (plugin, "initPlugin", Qt::DirectConnection,
					Q_ARG (QObject*, Proxy_));
		}
		Relay_->AddPlugin (plugin);
	}

	// Builds a fresh list without the plug-ins destroyed since they were added, so a caller can
	// iterate it while Plugins_ changes.
	QObjectList FakeImHost::GetPlugins () const
	{
		QObjectList result;
		for (const auto& plugin : Plugins_)
			if (plugin)
				result << plugin.data ();
		return result;
	}

	FakeImProtocol* FakeImHost::AddProtocol (const QString& name, const QByteArray& id)
	{
		const auto protocol = new FakeImProtocol { name, id, this };
		Protocols_ << protocol;
		return protocol;
	}

	FakeImAccount* FakeImHost::AddAccount (FakeImProtocol *protocol, const QString& name, const QByteArray& id)
	{
		const auto account = new FakeImAccount { protocol, name, id, this };
		Accounts_ << account;
		return account;
	}

	// Registers the entry with its account even when it is a participant; a participant is also
	// added to its room.
	FakeImEntry* FakeImHost::AddEntry (FakeImAccount *account, int kind, const QString& name,
			const QString& id, FakeImEntry *room)
	{
		const auto entry = new FakeImEntry { this, account, kind, name, id, room };
		// The parent decides the lifetime: a participant is destroyed with its room, another entry
		// with its account.
		entry->setParent (room ? static_cast<QObject*> (room) : account);
		if (room)
			room->AddParticipant (entry);
		account->AddEntry (entry);
		return entry;
	}

	QList<FakeImAccount*> FakeImHost::GetAccounts () const
	{
		QList<FakeImAccount*> result;
		for (const auto& account : Accounts_)
			if (account)
				result << account.data ();
		return result;
	}

	// Returns the existing tab without raising hooks. A new tab raises hookChatTabCreated, then
	// the actions hook, then the areas hook once per action returned.
	FakeChatTab* FakeImHost::OpenChat (QObject *entry)
	{
		if (const auto tab = FindChat (entry))
			return tab;

		const auto tab = new FakeChatTab { entry };
		// The tab is recorded before the hook runs, so a slot that shows text or opens the same
		// chat finds this tab instead of creating a second one.
		Tabs_ << tab;
		Log_ << "hook:hookChatTabCreated";
		emit Relay_->hookChatTabCreated (MakeProxy (), tab, entry, nullptr);
		if (!tab)
			return nullptr;

		// The tab's tool bar and menu show the entry's actions.
		const QPointer<FakeChatTab> guard { tab };
		for (const auto action : EntryActions (entry))
		{
			// This runs a hook, whose slots may delete the tab, so guard is read again before the
			// tab's lists are filled.
			const auto& areas = EntryActionAreas (action, entry);
			if (!guard)
				return nullptr;
			tab->Actions_ << action;
			tab->Areas_ [action] = areas;
		}
		return tab;
	}

	// Destroyed tabs remain in the list as null pointers and are skipped. A null entry matches
	// nothing, even a tab whose own entry is gone.
	FakeChatTab* FakeImHost::FindChat (QObject *entry) const
	{
		for (const auto& tab : Tabs_)
			if (tab && entry && tab->GetEntry () == entry)
				return tab;
		return nullptr;
	}

	QStringList FakeImHost::Shown (QObject *entry) const
	{
		const auto tab = FindChat (entry);
		return tab ? tab->Shown_ : QStringList {};
	}

	void FakeImHost::Type (QObject *entry, const QString& text, const QString& variant)
	{
		Type (OpenChat (entry), text, variant);
	}

	// The tab must not be null. Nothing is sent when its entry is gone or is not an ICLEntry, and
	// each later stage can end the send as well.
	void FakeImHost::Type (FakeChatTab *tab, const QString& typed, const QString& variant)
	{
		const QPointer<QObject> entryObj { tab->GetEntry () };
		const auto entry = qobject_cast<Tolvek::ICLEntry*> (entryObj);
		if (!entry)
			return;

		// Starts as the typed text, because RunCommand writes to it only when a command supplies a
		// replacement.
		auto text = typed;
		// A command handler may delete the entry, so the pointer is checked again even when there
		// is text to send.
		if (!RunCommand (entryObj, typed, text) || !entryObj)
			return;

		const auto type = TypeFor (entryObj);
		const auto sendProxy = MakeProxy ();
		// The text travels in the proxy under "text", where a slot can replace it. It is read back
		// after the hook, so the message is built from the final value.
		sendProxy->SetValue ("text", text);
		Log_ << "hook:hookMessageSendRequested";
		emit Relay_->hookMessageSendRequested (sendProxy, tab, entryObj, static_cast<int> (type), variant);
		if (sendProxy->IsCancelled () || !entryObj)
			return;
		text = sendProxy->GetValue ("text").toString ();

		const auto message = entry->MakeOutgoingMessage (type, variant, text);
		if (!message)
			return;
		// The message is held through an interface pointer, which cannot tell when the object
		// dies; this QPointer to the same object can.
		const QPointer<QObject> messageObj { message->AsObject () };

		const auto createdProxy = MakeProxy ();
		Log_ << "hook:hookMessageCreated";
		emit Relay_->hookMessageCreated (createdProxy, tab, messageObj);
		if (!messageObj)
			return;
		if (createdProxy->IsCancelled ())
		{
			// The message already exists at this stage, so cancelling must destroy it; cancelling
			// the send hook earlier leaves nothing to clean up.
			delete messageObj.data ();
			return;
		}

		// Sending comes before showing. Sending may also destroy the message, so it is stored only
		// if it is still there.
		message->Dispatch ();
		if (messageObj)
			message->StoreLocally ();
	}

	// Plug-ins are asked in the order they were added, and the first matching command with a
	// handler decides the outcome; later ones are not tried. Text that matches no command is sent
	// as typed.
	bool FakeImHost::RunCommand (QObject *entryObj, const QString& typed, QString& text)
	{
		const auto entry = qobject_cast<Tolvek::ICLEntry*> (entryObj);
		for (const auto plugin : GetPlugins ())
		{
			const auto provider = qobject_cast<Tolvek::IProvideCommands*> (plugin);
			if (!provider)
				continue;

			for (const auto& command : provider->CommandsFor (entry))
			{
				const auto match = std::any_of (command.Names_.begin (), command.Names_.end (),
						[&typed] (const QString& name) { return StartsWithCommand (typed, name); });
				// A matching command without a handler does not end the search.
				if (!match || !command.Handler_)
					continue;

				Tolvek::CommandResult result;
				try
				{
					result = command.Handler_ (entry, typed);
				}
				catch (const Tolvek::CommandException& e)
				{
					// A failed command shows its error in the chat and sends nothing, so the typed
					// command does not reach the peer.
					ShowText (entryObj, "* " + e.GetError ());
					return false;
				}
				catch (const std::exception& e)
				{
					ShowText (entryObj, "* " + QString::fromUtf8 (e.what ()));
					return false;
				}

				// The index tells which kind of result the handler returned: a bool, a line to
				// show, or replacement text.
				switch (result.index ())
				{
				case 0:
					// The bool says whether the command consumed the text, the reverse of this
					// method's result: true from the handler means nothing is left to send, false
					// means the typed text goes out unchanged.
					return !std::get<bool> (result);
				case 1:
					ShowText (entryObj, "* " + std::get<Tolvek::StringCommandResult> (result).Text_);
					return false;
				default:
					text = std::get<Tolvek::TextReplacementResult> (result).Replacement_;
					return true;
				}
			}
		}
		return true;
	}

	FakeImMessage* FakeImHost::Receive (FakeImEntry *from, const QString& text,
			const QString& variant, bool otrBypass, bool inRoom)
	{
		// Asking for the room has an effect only when the entry has one; otherwise the message
		// arrives in the entry's own chat as a ChatMessage.
		const auto room = inRoom ? from->GetRoom () : nullptr;
		const auto chat = room ? room : from;
		const auto message = new FakeImMessage { this, Tolvek::IMessage::Direction::In,
				room ? Tolvek::IMessage::Type::MUCMessage : Tolvek::IMessage::Type::ChatMessage,
				from, chat, text };
		// These fields are set before storing, because hookGotMessage slots may read them.
		message->Variant_ = variant;
		message->OtrBypass_ = otrBypass;

		// Slots may delete the message while it is stored, in which case null is returned. A
		// message the host itself drops is deleted later, so its pointer stays usable until
		// control returns to the event loop.
		const QPointer<FakeImMessage> guard { message };
		StoreLocally (message);
		return guard;
	}

	void FakeImHost::ChangeStatus (FakeImEntry *entry, const Tolvek::EntryStatus& status, const QString& variant)
	{
		// The state is updated before the signal, so slots reading the entry see the new status
		// and resource. An empty or already listed variant adds no resource.
		entry->Status_ = status;
		if (!variant.isEmpty () && !entry->Resources_.contains (variant))
			entry->Resources_ << variant;
		emit entry->statusChanged (status, variant);
		Notify (entry, PZ::TypeIMStatusChange, status.StatusText_);
	}

	// Incoming messages come here from Receive, outgoing ones through their own StoreLocally. The
	// hook runs before anything is kept or shown, so a slot can still cancel the message, hide it
	// or rewrite its text.
	void FakeImHost::StoreLocally (FakeImMessage *message)
	{
		const QPointer<FakeImMessage> guard { message };
		const auto proxy = MakeProxy ();
		Log_ << "hook:hookGotMessage";
		emit Relay_->hookGotMessage (proxy, message);
		if (!guard)
			return;

		const auto entryObj = message->ParentEntryObject ();
		if (proxy->IsCancelled () || message->property ("Tolvek/HiddenMessage").toBool () || !entryObj)
		{
			// Deletion is deferred because callers up the stack may still hold the message. An
			// outgoing one is left to its parent.
			if (message->MessageDirection () == Tolvek::IMessage::Direction::In)
				message->deleteLater ();
			return;
		}

		if (const auto entry = qobject_cast<FakeImEntry*> (entryObj))
			entry->AppendHistory (message);

		// Marks the direction, so a received "hi" is shown as "< hi" and a sent one as "> hi". A
		// service message gets "* " whichever way it went.
		QString prefix = message->MessageDirection () == Tolvek::IMessage::Direction::Out ? "> " : "< ";
		if (message->MessageType () == Tolvek::IMessage::Type::ServiceMessage)
			prefix = "* ";
		ShowText (entryObj, prefix + message->MessageText ());
		emit messageShown (message);

		// Only incoming, non-service messages notify. The notification is about the peer, so in a
		// room it names the speaker and not the room.
		if (message->MessageDirection () == Tolvek::IMessage::Direction::In &&
				message->MessageType () != Tolvek::IMessage::Type::ServiceMessage)
			if (const auto from = qobject_cast<FakeImEntry*> (message->PeerObject ()))
				Notify (from, message->MessageType () == Tolvek::IMessage::Type::MUCMessage ?
								PZ::TypeIMMUCMessage :
								PZ::TypeIMIncomingMessage,
						message->MessageText ());
	}

	// Does nothing when the peer is gone or is not a FakeImEntry. The text is recorded on the
	// account before the wire carries it, and also when there is no wire.
	void FakeImHost::Dispatch (FakeImMessage *message)
	{
		const auto peer = qobject_cast<FakeImEntry*> (message->PeerObject ());
		if (!peer)
			return;
		if (const auto account = qobject_cast<FakeImAccount*> (peer->OwningAccount () ?
				peer->OwningAccount ()->AsObject () : nullptr))
			account->Sent_ << message->MessageText ();
		if (peer->Wire_)
			peer->Wire_->Carry (peer, message->MessageText ());
	}

	QList<QObject*> FakeImHost::EntryActions (QObject *entry)
	{
		const auto proxy = MakeProxy ();
		// The empty list makes the result well defined when no slot answers. Values in the answer
		// that hold no QObject are dropped below.
		proxy->SetReturnValue (QVariantList {});
		Log_ << "hook:hookEntryActionsRequested";
		emit Relay_->hookEntryActionsRequested (proxy, entry);
		QList<QObject*> result;
		for (const auto& var : proxy->GetReturnValue ().toList ())
			if (const auto object = var.value<QObject*> ())
				result << object;
		return result;
	}

	QStringList FakeImHost::EntryActionAreas (QObject *action, QObject *entry)
	{
		const auto proxy = MakeProxy ();
		// Without an answer from a slot, the action has no areas.
		proxy->SetReturnValue (QStringList {});
		Log_ << "hook:hookEntryActionAreasRequested";
		emit Relay_->hookEntryActionAreasRequested (proxy, action, entry);
		return proxy->GetReturnValue ().toStringList ();
	}

	void FakeImHost::RemoveEntryActions (QObject *entry)
	{
		Log_ << "hook:hookEntryActionsRemoved";
		emit Relay_->hookEntryActionsRemoved (MakeProxy (), entry);
	}

	// The tab goes first, while its entry still exists, and the removal hook runs before deletion
	// so that slots can still use the entry. If a slot deletes the entry itself, guard is null and
	// the last delete does nothing.
	void FakeImHost::RemoveEntry (FakeImEntry *entry)
	{
		const QPointer<FakeImEntry> guard { entry };
		if (const auto tab = FindChat (entry))
			delete tab;
		RemoveEntryActions (entry);
		delete guard.data ();
	}

	QList<QIcon> FakeImHost::CollectIcons (QObject *entry)
	{
		QList<QIcon> icons;
		Log_ << "hook:hookCollectContactIcons";
		// The icons come back through the last argument; the proxy is not read afterwards.
		emit Relay_->hookCollectContactIcons (MakeProxy (), entry, icons);
		// A new collection replaces the previous one for that ID, even with an empty list. For an
		// object that is not an ICLEntry the hook still runs, but nothing is recorded.
		if (const auto cl = qobject_cast<Tolvek::ICLEntry*> (entry))
			CollectedIcons_ [cl->EntryId ()] = icons;
		return icons;
	}

	void FakeImHost::Notify (FakeImEntry *entry, const QString& type, const QString& text)
	{
		const auto room = entry->EntryKind () == Tolvek::EntryKindParticipant ? entry->GetRoom () : nullptr;
		const auto account = entry->OwningAccount ();
		auto e = Util::MakePZ (entry->DisplayName (), text, PriorityInfo,
				"org.Velnor.Tolvek", PZ::CategoryIM, type,
				"org.Velnor.Tolvek.Event." + entry->EntryId (),
				{ account ? account->AccountName () : QString {}, entry->DisplayName () });
		// A participant is filed under its room as the source and itself as the sub-source, so its
		// notifications can be matched by room or by speaker. Other entries are their own source.
		if (room)
		{
			e.Additional_ [Tolvek::EntityKeySourceID] = room->EntryId ();
			e.Additional_ [Tolvek::EntityKeySubSourceID] = entry->EntryId ();
		}
		else
			e.Additional_ [Tolvek::EntityKeySourceID] = entry->EntryId ();
		// Recorded before the signal, so a slot that looks at Notifications_ finds this one
		// already there.
		Notifications_ << e;
		emit notificationRaised (e);
	}

	// Opens the chat when it has no tab yet. The first line for an entry therefore raises the tab
	// and action hooks before it appears.
	void FakeImHost::ShowText (QObject *entry, const QString& line)
	{
		if (!entry)
			return;
		OpenChat (entry)->Shown_ << line;
	}
}
