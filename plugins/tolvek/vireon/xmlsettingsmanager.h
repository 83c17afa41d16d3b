#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Tolvek::Vireon
{
	/** The plug-in's settings ("EnableVireon", "FadeoutTime", "HidingThreshold");
	 * its store also holds the table of event kinds.
	 */
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
	public:
		XmlSettingsManager ();
	};
}
