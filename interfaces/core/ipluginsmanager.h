#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QtPlugin>
#include <interfaces/core/iloadprogressreporter.h>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	/** The plug-in registry: enumeration, lookups, injection and release.
	 * The manager's signals are reached through GetQObject ().
	 */
	class IPluginsManager
	{
	public:
		virtual ~IPluginsManager () {}

		/** All loaded plug-in root objects, sorted by IInfo name; the list is
		 * computed once and cached.
		 */
		virtual QObjectList GetAllPlugins () = 0;

		virtual QObject* GetPluginByID (const QByteArray& id) = 0;

		virtual QString GetPluginLibraryPath (const QObject* object) const = 0;

		virtual void InjectPlugin (QObject* object) = 0;

		virtual void ReleasePlugin (QObject* object) = 0;

		virtual QObject* GetQObject () = 0;

		virtual void OpenSettings (QObject* plugin) = 0;

		virtual ILoadProgressReporter_ptr CreateLoadProgressReporter () = 0;

		/** The plug-ins of GetAllPlugins () that cast to T, in that order.
		 */
		template<typename T>
		QList<T> GetAllOfInterface ()
		{
			QList<T> result;
			for (const auto object : GetAllPlugins ())
				if (const auto casted = qobject_cast<T> (object))
					result << casted;
			return result;
		}

		/** The same plug-ins as GetAllOfInterface (), as root objects.
		 */
		template<typename T>
		QObjectList GetAllRootsOfInterface ()
		{
			QObjectList result;
			for (const auto object : GetAllPlugins ())
				if (qobject_cast<T> (object))
					result << object;
			return result;
		}
	};
}

Q_DECLARE_INTERFACE (Velnor::IPluginsManager, VELNOR_IID_IPLUGINSMANAGER)
