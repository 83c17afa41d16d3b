#include "xmlsettingsmanager.h"

namespace Velnor::Tribbet
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Tribbet" }
	{
	}

	QString XmlSettingsManager::GetFileHost ()
	{
		return Property ("FileHost", QStringLiteral ("bitcheese.net")).toString ();
	}
}
