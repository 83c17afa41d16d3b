#pragma once

class QObject;

namespace Velnor
{
	class CoreInstanceObject;

	/** What the plug-in manager needs of the core.
	 */
	class IPluginCore
	{
	public:
		virtual ~IPluginCore () = default;

		/** The core pseudo-plug-in: first in the order, without a library.
		 */
		virtual CoreInstanceObject* GetCoreInstanceObject () const = 0;

		/** Connects a plug-in's entity and tab signals.
		 */
		virtual void SetupConnections (QObject *plugin) = 0;

		/** Registers a tab plug-in's tab classes with the New-tab menu.
		 */
		virtual void AddToNewTabMenu (QObject *plugin) = 0;
	};
}
