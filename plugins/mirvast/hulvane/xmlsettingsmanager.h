#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Mirvast::HULVANE
{
	/** The night mode's settings, in the store "<application>_Mirvast_HULVANE". */
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
		Q_OBJECT

		XmlSettingsManager ();
	public:
		static XmlSettingsManager& Instance ();
	};
}
