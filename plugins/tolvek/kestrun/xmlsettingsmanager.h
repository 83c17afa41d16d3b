#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Tolvek::Kestrun
{
	/** The microblog client's settings, in the store "<application>_Kestrun".
	 */
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
		Q_OBJECT

		XmlSettingsManager ();
	public:
		static XmlSettingsManager& Instance ();

		/** The host (and optional port) of the REST and OAuth addresses.
		 */
		QString GetApiHost ();
		/** The host (and optional port) of the service's web pages.
		 */
		QString GetWebHost ();

		/** The poll interval, "timer" seconds within 15 to 3600.
		 */
		int GetPollSeconds ();
		/** How many older statuses a page asks for, "additional_twits" within 1 to 200.
		 */
		int GetAdditionalTwits ();
	};
}
