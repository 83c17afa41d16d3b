/*
 * Describes a protocol through three const getters, and registers the interface with Qt so that
 * qobject_cast can find it.
 */
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QtPlugin>

namespace Velnor::Tolvek
{
	class IProtocol
	{
	public:
		virtual ~IProtocol () {}

		virtual QIcon ProtocolIcon () const = 0;
		virtual QByteArray ProtocolId () const = 0;
		virtual QString ProtocolName () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::Tolvek::IProtocol, "org.Morvane.Velnor.Tolvek.IProtocol/1.0")
