/*
 * Declares a NamedSettingsManager subclass that adds nothing but its constructor.
 */
#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Lumbrick
{
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
	public:
		XmlSettingsManager ();
	};
}
