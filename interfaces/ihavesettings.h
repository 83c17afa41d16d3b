#pragma once

#include <memory>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

namespace Velnor
{
	namespace Util
	{
		class XmlSettingsDialog;
	}

	using XmlSettingsDialog_ptr = std::shared_ptr<Util::XmlSettingsDialog>;

	/** A plug-in with a settings page.
	 */
	class IHaveSettings
	{
	public:
		virtual ~IHaveSettings () {}

		/** The plug-in's settings page; empty once the plug-in is released.
		 */
		virtual XmlSettingsDialog_ptr GetSettingsDialog () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IHaveSettings, VELNOR_IID_IHAVESETTINGS)
