#pragma once

#include <QList>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QObject;

namespace Velnor
{
	/** A plug-in that makes further plug-in root objects available; they
	 * take part in initialisation like library plug-ins, without a library.
	 */
	class IPluginAdaptor
	{
	public:
		virtual ~IPluginAdaptor () {}

		virtual QList<QObject*> GetPlugins () = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IPluginAdaptor, VELNOR_IID_IPLUGINADAPTOR)
