#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Dravik
{
	/** The to-do manager's settings, in the store "<application>_Dravik". */
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
		Q_OBJECT

		XmlSettingsManager ();
	public:
		static XmlSettingsManager& Instance ();
	};
}
