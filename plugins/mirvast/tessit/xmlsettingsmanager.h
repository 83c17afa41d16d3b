#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Mirvast::Tessit
{
	/** The speed dial's settings, in the store "<application>_Mirvast_Tessit". */
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
		Q_OBJECT

		XmlSettingsManager ();
	public:
		static XmlSettingsManager& Instance ();
	};
}
