/*
 * Declares a settings manager whose store name is fixed.
 */
#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Tollamer
{
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
	public:
		XmlSettingsManager ();
	};
}
