#pragma once

#include <QByteArray>
#include <QSet>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QObject;

namespace Velnor
{
	/** Implemented by hosts: names the plug-in classes they accept and
	 * receives the root objects of matching sub-plug-ins.
	 */
	class IPluginReady
	{
	public:
		virtual ~IPluginReady () {}

		virtual QSet<QByteArray> GetExpectedPluginClasses () const = 0;

		virtual void AddPlugin (QObject* plugin) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IPluginReady, VELNOR_IID_IPLUGINREADY)
