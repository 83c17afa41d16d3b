#pragma once

#include <QString>
#include <QtPlugin>

class QObject;

// Optional interfaces of account objects.
namespace Velnor::Tolvek
{
	class IHaveServiceDiscovery
	{
	public:
		virtual ~IHaveServiceDiscovery () {}

		/** A new service discovery session (an ISDSession). */
		virtual QObject* OpenDiscoSession () = 0;
	};

	class ISDSession
	{
	public:
		virtual ~ISDSession () {}

		virtual void StartDiscovery (const QString& target) = 0;
	};

	class ISupportLastActivity
	{
	public:
		virtual ~ISupportLastActivity () {}

		/** The returned IPendingLastActivityRequest signals gotLastActivity (). */
		virtual QObject* RequestLastActivity (QObject *entry, const QString& variant) = 0;
		virtual QObject* RequestLastActivityById (const QString& id) = 0;
	};

	class IPendingLastActivityRequest
	{
	public:
		enum class Context
		{
			Activity,
			LastConnection,
			Uptime
		};

		virtual ~IPendingLastActivityRequest () {}

		virtual int ElapsedSeconds () const = 0;
		virtual Context RequestContext () const = 0;
	};

	/** An account that reaches entries outside its contact list. */
	class ISupportNonRoster
	{
	public:
		virtual ~ISupportNonRoster () {}

		/** The entry object for the ID, made when needed; null if none. */
		virtual QObject* EntryForId (const QString& id) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IHaveServiceDiscovery, "org.Morvane.Velnor.Tolvek.IHaveServiceDiscovery/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::ISDSession, "org.Morvane.Velnor.Tolvek.ISDSession/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::ISupportLastActivity, "org.Velnor.Tolvek.ISupportLastActivity/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::IPendingLastActivityRequest, "org.Velnor.Tolvek.IPendingLastActivityRequest/1.0")
Q_DECLARE_INTERFACE (Velnor::Tolvek::ISupportNonRoster, "org.Velnor.Tolvek.ISupportNonRoster/1.0")
