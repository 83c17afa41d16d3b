#pragma once

#include <QString>
#include <QtPlugin>

class QObject;

namespace Velnor::Tolvek
{
	/** One chat message, incoming or outgoing, shown or to be sent.
	 */
	class IMessage
	{
	public:
		enum class Direction
		{
			In = 0,
			Out = 1
		};

		enum class Type
		{
			ChatMessage = 0,
			MUCMessage = 1,
			StatusMessage = 2,
			EventMessage = 3,
			ServiceMessage = 4
		};

		/** Set once OTR has handled the message. */
		bool OtrProcessed_ = false;
		/** Tells OTR to leave the message alone. */
		bool OtrBypass_ = false;

		virtual ~IMessage () {}

		virtual QObject* AsObject () = 0;

		/** Sends the message to its peer. */
		virtual void Dispatch () = 0;

		/** Shows the message in its chat without sending it. */
		virtual void StoreLocally () = 0;

		virtual Direction MessageDirection () const = 0;
		virtual Type MessageType () const = 0;

		/** The other party: the entry the message goes to or comes from. */
		virtual QObject* PeerObject () const = 0;

		/** The entry whose chat holds the message. */
		virtual QObject* ParentEntryObject () const
		{
			return PeerObject ();
		}

		virtual QString MessageText () const = 0;
		virtual void SetMessageText (const QString& text) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IMessage, "org.Velnor.Tolvek.IMessage/1.0")
