/*
 * A settings manager that adds only its constructor to the base.
 */
#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Wendmark
{
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
	public:
		XmlSettingsManager ();
	};
}
