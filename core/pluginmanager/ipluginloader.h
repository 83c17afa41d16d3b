#pragma once

#include <memory>
#include <QString>
#include <QtGlobal>

class QObject;

namespace Velnor::Loaders
{
	/** Loads one plug-in library and gives its root object.
	 */
	class IPluginLoader
	{
	public:
		virtual ~IPluginLoader () {}

		/** The API level the library declares (all bits set when unknown).
		 */
		virtual quint64 GetAPILevel () = 0;

		/** Reads what loading needs from the library file, without loading
		 * it; Load () does it when it has not been done. Safe on any thread
		 * for loaders of different files.
		 */
		virtual void Prepare () = 0;

		virtual bool Load () = 0;

		/** Destroys the plug-in object and unloads the library.
		 */
		virtual bool Unload () = 0;

		/** Destroys the plug-in object, if one was made, and leaves the
		 * library loaded.
		 */
		virtual void DestroyInstance () = 0;

		/** The plug-in root object, constructed on the first call; null while
		 * the library is not loaded.
		 */
		virtual QObject* Instance () = 0;

		virtual bool IsLoaded () const = 0;
		virtual QString GetFileName () const = 0;
		virtual QString GetErrorString () const = 0;
	};

	using IPluginLoader_ptr = std::shared_ptr<IPluginLoader>;
}
