/*
 * Lists the permission classes and values a chat room offers and changes those of one participant.
 * The listing and the general change go from the given entry to its room, ask the room's object
 * for IMUCPerms and answer bad input with a service message. Kick and ban take a shorter path:
 * they ask the entry itself for a ready pair of class and value, apply it to the participant with
 * the typed nick and return false if the entry lacks the interface.
 */
#include "permcommands.h"
#include <optional>
#include <QObject>
#include <QStringList>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/imucentry.h>
#include <interfaces/tolvek/imucperms.h>
#include <interfaces/tolvek/iprotocol.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/sll/urloperator.h>
#include "commonutil.h"

namespace Velnor::Tolvek::Orvelle
{
	namespace
	{
		IMUCPerms* PermsOf (ICLEntry *room)
		{
			// Null covers a null room, a room without an object and an object without the
			// interface, so callers need one check.
			return room && room->AsObject () ? qobject_cast<IMUCPerms*> (room->AsObject ()) : nullptr;
		}

		QString Code (const QString& text)
		{
			return "<code>" + Util::Escape (text) + "</code>";
		}

		QString Code (const QByteArray& name)
		{
			return Code (QString::fromUtf8 (name));
		}

		QString NamesList (const QList<QByteArray>& names)
		{
			QStringList items;
			for (const auto& name : names)
				items << Util::Escape (QString::fromUtf8 (name));
			return HtmlList (items);
		}

		QString NoPermsSupport (ICLEntry *entry)
		{
			const auto account = entry->OwningAccount ();
			const auto proto = account ? qobject_cast<IProtocol*> (account->OwningProtocol ()) : nullptr;
			// The two-argument arg fills both places in one pass, so a %2 inside the entry's name
			// stays as it is. The protocol name is blank if the account or protocol is null.
			return QObject::tr ("%1 (or its protocol %2) does not support permissions.")
					.arg (Emphasized (entry->DisplayName ()), Util::Escape (proto ? proto->ProtocolName () : QString {}));
		}

		QString HelpHint (const QString& command)
		{
			return Code ("/help " + command);
		}

		// The one name that begins with the typed bytes, or nothing.
		std::optional<QByteArray> Complete (const QList<QByteArray>& names, const QByteArray& typed)
		{
			// A second match gives nothing, which ChangePerm reports as ambiguous. With moderator
			// and member on offer, mo finds moderator, but m finds nothing.
			std::optional<QByteArray> found;
			for (const auto& name : names)
				if (name.startsWith (typed))
				{
					if (found)
						return {};
					found = name;
				}
			return found;
		}

		void ApplyPermToNick (const IMUCPerms::Perm_t& perm, QObject *roomObj, const QString& arg)
		{
			if (perm.first.isEmpty () && perm.second.isEmpty ())
				return;

			const auto& trimmed = arg.trimmed ();
			// The last bar splits nick from reason, so a nick may hold bars: a|b|spam gives nick
			// a|b and reason spam. A bar at position 0 does not split, as the nick would be empty.
			const auto bar = trimmed.lastIndexOf ('|');
			const auto& nick = bar > 0 ? trimmed.left (bar) : trimmed;
			const auto& reason = bar > 0 ? trimmed.mid (bar + 1) : QString {};

			const auto room = qobject_cast<IMUCEntry*> (roomObj);
			if (!room)
				return;
			for (const auto obj : room->ListParticipants ())
			{
				const auto part = qobject_cast<ICLEntry*> (obj);
				if (part && part->DisplayName () == nick)
				{
					// ApplyPair has already found this interface on the same object, so the cast
					// is not checked again. The return limits the change to the first participant
					// with the nick.
					qobject_cast<IMUCPerms*> (roomObj)->SetPerm (obj, perm.first, perm.second, reason);
					return;
				}
			}
		}

		// The getter comes in as a member pointer, so kick and ban differ in that argument alone.
		// GetRoomEntry is not used here: the entry itself must offer IMUCPerms.
		bool ApplyPair (ICLEntry *entry, const QString& text, IMUCPerms::Perm_t (IMUCPerms::*pair) () const)
		{
			const auto obj = entry ? entry->AsObject () : nullptr;
			const auto perms = obj ? qobject_cast<IMUCPerms*> (obj) : nullptr;
			if (!perms)
				return false;
			ApplyPermToNick ((perms->*pair) (), obj, CommandArgument (text));
			return true;
		}
	}

	bool ListPerms (IProxyObject *proxy, ICLEntry *entry, const QString&)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO) || !entry)
			return true;

		const auto room = GetRoomEntry (entry);
		if (!room)
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("%1 is not related to a multiuser chat room.")
					.arg (Emphasized (entry->DisplayName ())));
			return true;
		}

		const auto perms = PermsOf (room);
		if (!perms)
		{
			InjectServiceMessage (proxy, entry, NoPermsSupport (entry));
			return true;
		}

		const auto& possible = perms->PossiblePerms ();
		QStringList classes;
		// Keys are the classes and the mapped lists their values. The code form is what ChangePerm
		// compares typed names with; the name in brackets is for reading.
		for (auto i = possible.begin (); i != possible.end (); ++i)
		{
			QStringList values;
			for (const auto& value : i.value ())
				values << QString { "%1 (%2)" }.arg (Code (value), Util::Escape (perms->PermDisplayName (value)));
			classes << QObject::tr ("Permission class %1 (%2):")
						.arg (Code (i.key ()), Util::Escape (perms->PermDisplayName (i.key ()))) +
					HtmlList (values);
		}
		InjectServiceMessage (proxy, entry, QObject::tr ("Available role classes and their values:") + HtmlList (classes));
		return true;
	}

	bool ChangePerm (IProxyObject *proxy, ICLEntry *entry, const QString& text)
	{
		if (!HaveProxy (proxy, Q_FUNC_INFO) || !entry)
			return true;

		const auto room = GetRoomEntry (entry);
		const auto perms = PermsOf (room);

		// The text is command, class, value, mode and target, parted by single spaces, with an
		// optional reason on the lines below. For "/setperm role visitor nick Big Cat", a line
		// break and "spam", the target is "Big Cat" and the reason "spam".
		const auto& fields = text.split (' ');
		const auto& command = fields.value (0);
		const auto& typedClass = fields.value (1);
		const auto& typedValue = fields.value (2);
		const auto& mode = fields.value (3);
		// Joining the remaining fields restores the spaces inside the target and the reason that
		// the split took out.
		const auto& rest = fields.mid (4).join (' ');
		const auto& target = rest.section ('\n', 0, 0);
		const auto& reason = rest.section ('\n', 1);

		// PermsOf also gives null when there is no room, so this message answers that case too.
		if (!perms)
		{
			InjectServiceMessage (proxy, entry, NoPermsSupport (entry));
			return true;
		}

		// An empty string begins every name, so an empty class or value has to stop here, before
		// Complete could match it.
		if (typedClass.isEmpty () || typedValue.isEmpty () || target.isEmpty ())
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("Invalid syntax. Type %1 for more information.")
					.arg (HelpHint (command)));
			return true;
		}

		if (mode != "nick" && mode != "id")
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("Unknown mode %1. Type %2 for more information.")
					.arg (Emphasized (mode), HelpHint (command)));
			return true;
		}

		const auto& possible = perms->PossiblePerms ();
		const auto& permClass = Complete (possible.keys (), typedClass.toUtf8 ());
		if (!permClass)
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("Unknown or ambiguous permission class %1, available classes are: %2")
					.arg (Code (typedClass), NamesList (possible.keys ())));
			return true;
		}
		// A shortened name is shown in full, so the user sees which class the change will use.
		if (*permClass != typedClass.toUtf8 ())
			InjectServiceMessage (proxy, entry, QObject::tr ("Expanded requested permission class to %1 (%2)")
					.arg (Code (*permClass), Util::Escape (perms->PermDisplayName (*permClass))));

		// Values are completed within the chosen class, so the class has to be settled first.
		const auto& values = possible.value (*permClass);
		const auto& perm = Complete (values, typedValue.toUtf8 ());
		if (!perm)
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("Unknown or ambiguous permission value %1, available values are: %2")
					.arg (Code (typedValue), NamesList (values)));
			return true;
		}
		if (*perm != typedValue.toUtf8 ())
			InjectServiceMessage (proxy, entry, QObject::tr ("Expanded requested permission value to %1 (%2)")
					.arg (Code (*perm), Util::Escape (perms->PermDisplayName (*perm))));

		// An id goes to the room as typed and need not belong to a listed participant.
		// MayChangePerm takes a participant object, so it is asked in nick mode alone.
		if (mode == "id")
		{
			perms->SetPermById (target, *permClass, *perm, reason);
			return true;
		}

		// A non-null perms implies that the room and its object exist, so neither is checked here.
		const auto part = GetParticipants (qobject_cast<IMUCEntry*> (room->AsObject ())).value (target);
		if (!part)
		{
			InjectServiceMessage (proxy, entry, QObject::tr ("Unknown participant %1.").arg (Emphasized (target)));
			return true;
		}

		const auto partObj = part->AsObject ();
		if (perms->MayChangePerm (partObj, *permClass, *perm))
			perms->SetPerm (partObj, *permClass, *perm, reason);
		else
			InjectServiceMessage (proxy, entry, QObject::tr ("Cannot change %1's role of class %2 (%3) to %4 (%5).")
					.arg (Emphasized (target),
						Code (typedClass),
						Emphasized (perms->PermDisplayName (*permClass)),
						Code (typedValue),
						Emphasized (perms->PermDisplayName (*perm))));
		return true;
	}

	bool Kick (IProxyObject*, ICLEntry *entry, const QString& text)
	{
		return ApplyPair (entry, text, &IMUCPerms::KickPerm);
	}

	bool Ban (IProxyObject*, ICLEntry *entry, const QString& text)
	{
		return ApplyPair (entry, text, &IMUCPerms::BanPerm);
	}
}
