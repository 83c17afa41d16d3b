#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Tolvek::Vossic
{
	/** The OTR settings page's manager, in the store "<application>_Tolvek_Vossic".
	 * No setting is read by the code: the page has a manager to bind to.
	 */
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
		Q_OBJECT

		XmlSettingsManager ();
	public:
		static XmlSettingsManager& Instance ();
	};
}
