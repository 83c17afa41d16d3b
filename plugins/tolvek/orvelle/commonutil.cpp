/*
 * Helps chat command handlers turn typed text into entries and show results. GetIds extracts names
 * from the command, ResolveEntry maps each name to an entry, preferring the participants collected
 * by GetParticipants, and InjectServiceMessage puts the HTML answer into the chat locally.
 */
#include "commonutil.h"
#include <QDateTime>
#include <QObject>
#include <QtDebug>
#include <interfaces/tolvek/iaccount.h>
#include <interfaces/tolvek/iaccountqueries.h>
#include <interfaces/tolvek/iclentry.h>
#include <interfaces/tolvek/imessage.h>
#include <interfaces/tolvek/imucentry.h>
#include <interfaces/tolvek/iproxyobject.h>
#include <util/sll/urloperator.h>

namespace Velnor::Tolvek::Orvelle
{
	void InjectServiceMessage (IProxyObject *proxy, ICLEntry *entry, const QString& html)
	{
		if (!proxy || !entry)
		{
			qWarning () << Q_FUNC_INFO << "no host proxy or entry for" << html;
			return;
		}

		// The entry's object fills both object arguments.
		const auto entryObj = entry->AsObject ();
		const auto message = proxy->MakeLocalMessage (html, QDateTime::currentDateTime (),
				IMessage::Type::ServiceMessage, IMessage::Direction::In, entryObj, entryObj);
		if (!message)
		{
			qWarning () << Q_FUNC_INFO << "the host made no message for" << html;
			return;
		}
		message->StoreLocally ();
	}

	ICLEntry* GetRoomEntry (ICLEntry *entry)
	{
		if (!entry)
			return nullptr;
		switch (entry->EntryKind ())
		{
		case EntryKindRoom:
			return entry;
		case EntryKindParticipant:
			return entry->ParentCLEntry ();
		default:
			return nullptr;
		}
	}

	Participants_t GetParticipants (IMUCEntry *room)
	{
		Participants_t result;
		if (!room)
			return result;
		for (const auto obj : room->ListParticipants ())
			if (const auto entry = qobject_cast<ICLEntry*> (obj))
				result [entry->DisplayName ()] = entry;
		return result;
	}

	QStringList GetIds (ICLEntry *entry, const QString& text)
	{
		// Splitting by line keeps blanks inside a name: "/cmd ann", a line break and "bob smith"
		// give ann and bob smith.
		auto ids = CommandArgument (text).split ('\n', Qt::SkipEmptyParts);
		if (!ids.isEmpty () || !entry)
			return ids;

		const auto& history = entry->ChatHistory ();
		// Walks back from the newest message and skips those whose peer is no entry.
		for (auto i = history.size () - 1; i >= 0; --i)
			if (const auto author = qobject_cast<ICLEntry*> (history.at (i)->PeerObject ()))
				return { author->DisplayName () };
		return ids;
	}

	ICLEntry* ResolveEntry (const QString& id, const Participants_t& participants,
			IAccount *account, ICLEntry *current)
	{
		// Room nicks win over the account's entries, so a nick equal to a contact's name resolves
		// to the participant.
		if (const auto pos = participants.find (id); pos != participants.end ())
			return *pos;
		if (!account)
			return nullptr;

		QList<ICLEntry*> matches;
		for (const auto obj : account->ListEntries ())
		{
			const auto entry = qobject_cast<ICLEntry*> (obj);
			if (entry && (entry->DisplayName () == id || entry->VisibleId () == id))
				matches << entry;
		}

		if (matches.isEmpty ())
		{
			const auto nonRoster = qobject_cast<ISupportNonRoster*> (account->AsObject ());
			return nonRoster ? qobject_cast<ICLEntry*> (nonRoster->EntryForId (id)) : nullptr;
		}

		// Several entries can share a name; the current chat's entry is preferred, else the first
		// listed.
		return matches.contains (current) ? current : matches.first ();
	}

	QString CommandArgument (const QString& text)
	{
		// "/cmd ann bob" gives "ann bob"; text without a blank gives an empty string.
		return text.section (' ', 1);
	}

	QString HtmlList (const QStringList& items)
	{
		// Items go in unescaped, so callers must escape plain text first.
		return "<ul><li>" + items.join ("</li><li>") + "</li></ul>";
	}

	QString Emphasized (const QString& text)
	{
		return "<em>" + Util::Escape (text) + "</em>";
	}

	bool HaveProxy (IProxyObject *proxy, const char *func)
	{
		if (!proxy)
			qWarning () << func << "no host proxy yet";
		return proxy;
	}
}
