#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtPlugin>
#include "imessage.h"
#include "tolvekcommon.h"

class QObject;

namespace Velnor::Tolvek
{
	class IAccount;

	/** A contact-list entry: a contact, a room or a room's participant.
	 */
	class ICLEntry
	{
	public:
		virtual ~ICLEntry () {}

		virtual QObject* AsObject () = 0;
		virtual IAccount* OwningAccount () const = 0;

		/** One of EntryKind: 1 a room, 2 a room's participant, else a contact. */
		virtual int EntryKind () const = 0;

		virtual QString DisplayName () const = 0;

		/** Unique among all entries of all accounts. */
		virtual QString EntryId () const = 0;

		/** The ID shown to the user. */
		virtual QString VisibleId () const
		{
			return EntryId ();
		}

		/** The entry's resources (variants); empty when it is offline. */
		virtual QStringList EntryResources () const = 0;

		/** Makes an unsent message to the given resource of the entry. */
		virtual IMessage* MakeOutgoingMessage (IMessage::Type type,
				const QString& variant, const QString& body) = 0;

		/** The room of a participant; null for other entries. */
		virtual ICLEntry* ParentCLEntry () const = 0;

		/** The messages of the entry's chat, oldest first. */
		virtual QList<IMessage*> ChatHistory () const = 0;

		/** What is known of the client behind a resource: "client_type",
		 * "client_name", "client_version", "client_os", "client_time",
		 * "client_tzo".
		 */
		virtual QVariantMap ClientInfo (const QString& variant) const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::ICLEntry, "org.Morvane.Velnor.Tolvek.ICLEntry/1.0")
