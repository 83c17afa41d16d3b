#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QtPlugin>

class QObject;

namespace Velnor::Tolvek
{
	/** A multi-user chat room. */
	class IMUCEntry
	{
	public:
		virtual ~IMUCEntry () {}

		virtual QString RoomSubject () const = 0;
		virtual void SetRoomSubject (const QString& subject) = 0;

		/** The participant objects (ICLEntry). */
		virtual QList<QObject*> ListParticipants () = 0;

		virtual void LeaveRoom (const QString& message) = 0;
		virtual void SetOwnNick (const QString& nick) = 0;

		/** The real ID of a participant, empty when the room hides it. */
		virtual QString ParticipantRealId (QObject *participant) const = 0;

		/** What joining the room again needs (IMUCJoinWidget::ApplyJoinData). */
		virtual QVariantMap RoomJoinData () const = 0;

		virtual void InviteToRoom (const QString& id, const QString& reason) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IMUCEntry, "org.Morvane.Velnor.Tolvek.IMUCEntry/1.0")
