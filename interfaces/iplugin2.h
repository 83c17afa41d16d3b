#pragma once

#include <QByteArray>
#include <QSet>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** Implemented by sub-plug-ins: names the plug-in classes (such as
	 * VELNOR_PLUGINCLASS_CORE, interfaces/interfaceids.h) whose hosts should
	 * receive this plug-in.
	 */
	class IPlugin2
	{
	public:
		virtual QSet<QByteArray> GetPluginClasses () const = 0;

		virtual ~IPlugin2 () {}
	};
}

Q_DECLARE_INTERFACE (Velnor::IPlugin2, VELNOR_IID_IPLUGIN2)
