#include "xmlsettingsmanager.h"

namespace Velnor::Tribbet
{
	XmlSettingsManager::XmlSettingsManager ()
	: NamedSettingsManager { "Tribbet" }
	{
	}

	QString XmlSettingsManager::GetFileHost ()
	{
		// Not a QStringLiteral: the store's cache keeps the value after this module is unloaded.
		return Property ("FileHost", QString::fromLatin1 ("bitcheese.net")).toString ();
	}
}
