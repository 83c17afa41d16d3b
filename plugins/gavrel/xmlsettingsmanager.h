/*
 * Declares a settings manager that adds only its constructor.
 */
#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Gavrel
{
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
	public:
		XmlSettingsManager ();
	};
}
