/*
 * Carries out the chat commands that act on multiuser chat rooms, from listing participants to
 * looking up a real ID. Handlers get the typed text with the command word still in it and cut
 * their arguments out themselves; answers meant for the user go to the chat as service messages,
 * with names and IDs escaped because the text is HTML. Joining and rejoining share JoinWithWidget.
 * Leaving and rejoining share a watcher object kept as a child of the room's entry, which is how a
 * later leave finds and cancels a pending rejoin.
 */
#include "roomcommands.h"
#include <algorithm>
#include <memory>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QtDebug>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/imucentry.h>
#include <interfaces/tolvek/imucprotocol.h>
#include <interfaces/tolvek/iprovidecommands.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/sll/delayedexecutor.h>
#include <util/sll/slotclosure.h>
#include <util/sll/urloperator.h>
#include "commonutil.h"

namespace Velnor::Tolvek::Orvelle
{
	namespace
	{
		IMUCEntry* AsRoom (ICLEntry *entry)
		{
			// Null is accepted, so callers can pass an unchecked entry, such as a missing parent,
			// and test just the result.
			return entry ? qobject_cast<IMUCEntry*> (entry->AsObject ()) : nullptr;
		}

		// Makes a join widget of the protocol, gives it the data and joins; false when
		// the protocol makes none.
		bool JoinWithWidget (IMUCProtocol *proto, const QVariantMap& data, QObject *account)
		{
			// The widget lives no longer than this call, whichever way it ends. If the protocol
			// returns null, the cast below gives null too.
			std::unique_ptr<QWidget> widget { proto->MakeJoinWidget () };
			const auto joiner = qobject_cast<IMUCJoinWidget*> (widget.get ());
			if (!joiner)
				return false;
			// The data has to go in first, since JoinWith is given nothing but the account.
			joiner->ApplyJoinData (data);
			joiner->JoinWith (account);
			return true;
		}

		const QString RejoinWatcherName = "OrvelleRejoinWatcher";

		// A later leave of the room is no rejoin.
		void DropRejoinWatchers (QObject *roomObj)
		{
			// Deleting at once rather than later matters: the caller may leave the room right
			// afterwards, and a watcher still alive would take that removal for its own.
			// findChildren returns a separate list, so the loop may delete children.
			for (const auto child : roomObj->findChildren<QObject*> (RejoinWatcherName, Qt::FindDirectChildrenOnly))
				delete child;
		}

		void RejoinLater (IAccount *account, const QVariantMap& data)
		{
			// The account can be deleted during the wait; the guarded pointer is then null and the
			// rejoin is dropped. The join data is copied into the lambda.
			const QPointer<QObject> accountObj { account->AsObject () };
			new Util::DelayedExecutor
			{
				[accountObj, data]
				{
					const auto acc = qobject_cast<IAccount*> (accountObj.data ());
					if (!acc)
						return;
					const auto proto = qobject_cast<IMUCProtocol*> (acc->OwningProtocol ());
					if (proto)
						JoinWithWidget (proto, data, accountObj);
				},
				1000
			};
		}
	}

	bool HandleNames (IProxyObject *proxy, ICLEntry *entry, const QString&)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO))
			return true;
		const auto room = AsRoom (entry);
		if (!room)
			return false;

		QStringList nicks;
		for (const auto obj : room->ListParticipants ())
		{
			const auto part = qobject_cast<ICLEntry*> (obj);
			if (!part)
			{
				qWarning () << Q_FUNC_INFO << obj << "doesn't implement ICLEntry";
				continue;
			}
			const auto& nick = part->DisplayName ();
			if (!nick.isEmpty ())
				nicks << Util::Escape (nick);
		}
		// The order is that of the escaped text by character code, so "&lt;x" comes before
		// "Alice", and "Alice" before "bob".
		std::sort (nicks.begin (), nicks.end ());

		InjectServiceMessage (proxy, entry,
				QObject::tr ("MUC's participants: ") + HtmlList (nicks));
		return true;
	}

	bool ChangeNick (IProxyObject*, ICLEntry *entry, const QString& text)
	{
		const auto room = AsRoom (entry);
		if (!room)
			return false;
		const auto& nick = CommandArgument (text);
		// Nothing is trimmed here: "/nick" is turned down, while "/nick" with two spaces passes a
		// nick of one space on.
		if (nick.isEmpty ())
			return false;
		room->SetOwnNick (nick);
		return true;
	}

	bool ChangeSubject (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		const auto room = AsRoom (entry);
		if (!room)
			return false;
		const auto& subject = CommandArgument (text);
		// An argument of blanks alone shows the current subject instead of setting one. The proxy
		// is needed just for showing, so a subject can be set without it.
		if (!subject.trimmed ().isEmpty ())
			room->SetRoomSubject (subject);
		else if (HaveProxy (proxy, Q_FUNC_INFO))
			InjectServiceMessage (proxy, entry, Util::Escape (room->RoomSubject ()));
		return true;
	}

	bool JoinMuc (IProxyObject*, ICLEntry *entry, const QString& text)
	{
		// The entry need not be a room: it gives the account to join with and the context for
		// guessing the join data.
		const auto account = entry ? entry->OwningAccount () : nullptr;
		if (!account)
			return false;
		const auto proto = qobject_cast<IMUCProtocol*> (account->OwningProtocol ());
		if (!proto)
			throw CommandException { QObject::tr ("The account %1 does not support MUCs.")
					.arg (Util::Escape (account->AccountName ())) };

		const auto& data = proto->GuessJoinData (CommandArgument (text), entry->AsObject ());
		if (data.isEmpty ())
			throw CommandException { QObject::tr ("Cannot guess MUC connection parameters.") };

		if (!JoinWithWidget (proto, data, account->AsObject ()))
			throw CommandException { QObject::tr ("Cannot join the MUC.") };
		return true;
	}

	bool LeaveMuc (IProxyObject*, ICLEntry *entry, const QString& text)
	{
		const auto room = AsRoom (entry);
		if (!room)
			return false;
		// This has to come before LeaveRoom, or the removal that follows would set off a rejoin
		// asked for earlier.
		DropRejoinWatchers (entry->AsObject ());
		room->LeaveRoom (CommandArgument (text));
		return true;
	}

	bool RejoinMuc (IProxyObject*, ICLEntry *entry, const QString& text)
	{
		const auto room = AsRoom (entry);
		const auto account = entry ? entry->OwningAccount () : nullptr;
		if (!room || !account)
			return false;

		const auto entryObj = entry->AsObject ();
		// Read before leaving and copied into the watcher, so the rejoin uses the data as it was
		// when the command was typed.
		const auto& data = room->RoomJoinData ();
		const QPointer<QObject> accountObj { account->AsObject () };

		// Runs on every removal from the account until the room has left it, starts
		// one rejoin then and goes.
		// A further emission may come before the deletion.
		const auto done = std::make_shared<bool> (false);
		// A repeated command replaces the earlier watcher, so that one removal does not start two
		// rejoins.
		DropRejoinWatchers (entryObj);
		// As a child of the entry, the watcher is destroyed with it at the latest. The value the
		// lambda returns tells the closure whether to delete itself.
		const auto watcher = new Util::SlotClosure<Util::ChoiceDeletePolicy>
		{
			[entryObj, accountObj, data, done]
			{
				const auto acc = qobject_cast<IAccount*> (accountObj.data ());
				if (*done || !acc)
					return Util::ChoiceDeletePolicy::Delete::Yes;
				// The signal also comes for other entries of the account. If a contact was
				// removed, the room is still listed here and the watcher stays.
				if (acc->ListEntries ().contains (entryObj))
					return Util::ChoiceDeletePolicy::Delete::No;
				*done = true;
				RejoinLater (acc, data);
				return Util::ChoiceDeletePolicy::Delete::Yes;
			},
			entryObj
		};
		watcher->setObjectName (RejoinWatcherName);
		QObject::connect (accountObj,
				SIGNAL (removedCLItems (QList<QObject*>)),
				watcher,
				SLOT (run ()));

		// The watcher is connected by now, so a removal signalled from within LeaveRoom is not
		// missed.
		room->LeaveRoom (CommandArgument (text));
		return true;
	}

	bool Invite (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO))
			return true;
		if (!entry)
			return false;

		// "/invite carol come in" gives the ID "carol" and the reason "come in".
		const auto& id = text.section (' ', 1, 1);
		const auto& reason = text.section (' ', 2);
		const auto resolved = ResolveEntry (id, {}, entry->OwningAccount (), entry);

		// The ID changes its role with the chat: typed in a room it names the person to invite,
		// elsewhere it names the room to which this chat's contact is invited.
		if (entry->EntryKind () == EntryKindRoom)
		{
			const auto room = AsRoom (entry);
			if (!room)
				return false;
			// An ID that resolves to no entry is used as typed, so people outside the contact list
			// can be invited.
			const auto& invitee = resolved ? resolved->VisibleId () : id;
			room->InviteToRoom (invitee, reason);
			InjectServiceMessage (proxy, entry, QObject::tr ("Invited %1 to %2.")
					.arg (Util::Escape (invitee), Util::Escape (entry->DisplayName ())));
			return true;
		}

		if (!resolved)
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("Unable to resolve multiuser chat for %1.")
					.arg (Util::Escape (id)));
			return true;
		}

		const auto room = AsRoom (resolved);
		if (!room)
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("%1 is not a multiuser chat.")
					.arg (Util::Escape (id)));
			return true;
		}

		room->InviteToRoom (entry->VisibleId (), reason);
		InjectServiceMessage (proxy, entry, QObject::tr ("Invited %1 to %2.")
				.arg (Util::Escape (entry->DisplayName ()), Util::Escape (resolved->DisplayName ())));
		return true;
	}

	bool SendPrivateMessage (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!entry || entry->EntryKind () != EntryKindRoom)
			return false;
		if (!HaveProxy (proxy, Q_FUNC_INFO))
			return true;

		// The nick is the rest of the first line and may hold spaces. "/pm bob\nline one\nline
		// two" sends "line one\nline two" to bob; without a line break the message is empty.
		const auto& firstLine = text.section ('\n', 0, 0);
		const auto& message = text.section ('\n', 1);
		const auto& nick = CommandArgument (firstLine);

		const auto& participants = GetParticipants (AsRoom (entry));
		const auto part = participants.value (nick);
		if (!part)
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("Unable to find participant %1.")
					.arg (Emphasized (nick)));
			return true;
		}

		// With no resources, value (0) gives an empty string instead of reading past the list.
		const auto msg = part->MakeOutgoingMessage (IMessage::Type::ChatMessage,
				part->EntryResources ().value (0), message);
		if (!msg)
		{
			qWarning () << Q_FUNC_INFO << "no message made for" << nick;
			return true;
		}
		msg->Dispatch ();
		return true;
	}

	bool Whois (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO) || !entry)
			return true;

		ICLEntry *roomEntry = nullptr;
		ICLEntry *part = nullptr;
		switch (entry->EntryKind ())
		{
		case EntryKindRoom:
			roomEntry = entry;
			break;
		case EntryKindParticipant:
			roomEntry = entry->ParentCLEntry ();
			part = entry;
			break;
		default:
			return true;
		}

		const auto& nick = CommandArgument (text);
		const auto room = AsRoom (roomEntry);
		// A typed nick takes precedence over the participant whose chat this is. In a room with no
		// nick typed, part stays null and the lookup is reported as failed.
		if (!nick.isEmpty ())
			part = GetParticipants (room).value (nick);

		if (!part)
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("Unable to find participant %1.")
					.arg (Emphasized (nick)));
			return true;
		}

		const auto& name = part->DisplayName ();
		// A participant without a parent entry has no room; its real ID then counts as unknown.
		const auto& realId = room ? room->ParticipantRealId (part->AsObject ()) : QString {};
		if (realId.isEmpty ())
			InjectServiceMessage (proxy, entry, QObject::tr ("Unable to get real ID of %1.")
					.arg (Emphasized (name)));
		else
			InjectServiceMessage (proxy, entry, QObject::tr ("%1's real ID: %2.")
					.arg (Emphasized (name), Emphasized (realId)));
		return true;
	}
}
