#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QtPlugin>
#include "tolvekcommon.h"

class QObject;

// Optional interfaces of entry objects.
namespace Velnor::Tolvek
{
	/** An entry with a vCard; its object signals vcardUpdated () when it changes. */
	class IMetaInfoEntry
	{
	public:
		virtual ~IMetaInfoEntry () {}

		/** (title, value) pairs in order. */
		virtual QList<QPair<QString, QVariant>> MetaInfo () const = 0;
	};

	/** An entry whose client version can be asked for. */
	class IHaveQueriableVersion
	{
	public:
		virtual ~IHaveQueriableVersion () {}

		/** Asks for the version of the variant's client; the returned object
		 * signals versionReceived () when ClientInfo has it.
		 */
		virtual QObject* RequestVersion (const QString& variant) = 0;
	};

	/** An entry whose local time can be asked for; its object signals
	 * entityTimeUpdated () when ClientInfo has it.
	 */
	class IHaveEntityTime
	{
	public:
		virtual ~IHaveEntityTime () {}

		virtual void RequestEntityTime (const QString& variant) = 0;
	};

	class IHavePings
	{
	public:
		virtual ~IHavePings () {}

		/** Pings the variant; the returned IPendingPing signals replyReceived (int). */
		virtual QObject* SendPing (const QString& variant) = 0;
	};

	class IPendingPing
	{
	public:
		virtual ~IPendingPing () {}

		virtual int RoundTripMs () const = 0;
	};

	/** An entry to which a status can be sent that others do not see. */
	class IHaveDirectedStatus
	{
	public:
		virtual ~IHaveDirectedStatus () {}

		virtual void SendDirectedStatus (const EntryStatus& status, const QString& variant) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IMetaInfoEntry, "org.Morvane.Velnor.Tolvek.IMetaInfoEntry/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::IHaveQueriableVersion, "org.Velnor.Tolvek.IHaveQueriableVersion/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::IHaveEntityTime, "org.Morvane.Velnor.Tolvek.IHaveEntityTime/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::IHavePings, "org.Velnor.Tolvek.IHavePings/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::IPendingPing, "org.Velnor.Tolvek.IPendingPing/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::IHaveDirectedStatus, "org.Morvane.Velnor.Tolvek.IHaveDirectedStatus/1.0")
