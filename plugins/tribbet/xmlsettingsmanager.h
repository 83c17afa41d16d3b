#pragma once

#include <xsd/namedsettingsmanager.h>

namespace Velnor::Tribbet
{
	class XmlSettingsManager : public Util::NamedSettingsManager
	{
	public:
		XmlSettingsManager ();

		/** The file host, host[:port] ("FileHost"; no page edits it).
		 */
		QString GetFileHost ();
	};
}
