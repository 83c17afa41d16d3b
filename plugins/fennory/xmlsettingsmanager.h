/*
 * Declares a settings manager that adds only a constructor to its base.
 */
#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Fennory
{
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
	public:
		XmlSettingsManager ();
	};
}
