#pragma once

#include <interfaces/core/icoreproxy.h>

class QObject;

namespace Velnor
{
	class ShortcutManager;

	/** What the plug-in manager needs of the core.
	 */
	class IPluginCore
	{
	public:
		virtual ~IPluginCore () = default;

		/** The core pseudo-plug-in: first in the order, without a library.
		 */
		virtual QObject* GetCoreObject () const = 0;

		/** A proxy of its own for a plug-in's first initialisation stage.
		 */
		virtual ICoreProxy_ptr MakeProxy () = 0;

		/** Where the plug-ins with shortcuts are registered.
		 */
		virtual ShortcutManager* GetShortcutManager () const = 0;

		/** Shows the plug-in's page of the settings tab.
		 */
		virtual void OpenSettings (QObject *plugin) = 0;

		/** Connects a plug-in's entity and tab signals.
		 */
		virtual void SetupConnections (QObject *plugin) = 0;

		/** Registers a tab plug-in's tab classes with the New-tab menu.
		 */
		virtual void AddToNewTabMenu (QObject *plugin) = 0;
	};
}
