#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor
{
	/** The core's settings: top-level keys of the application's store as
	 * dynamic properties.
	 */
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
		Q_OBJECT

		XmlSettingsManager ();
	public:
		static XmlSettingsManager& Instance ();
	};
}
