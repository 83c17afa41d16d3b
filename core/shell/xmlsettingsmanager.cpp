#include "shell/xmlsettingsmanager.h"
#include <QCoreApplication>
#include <QSettings>

namespace Velnor
{
	XmlSettingsManager::XmlSettingsManager ()
	: BaseSettingsManager { false, nullptr }
	{
		Init ();
	}

	XmlSettingsManager& XmlSettingsManager::Instance ()
	{
		static XmlSettingsManager manager;
		return manager;
	}

	QSettings* XmlSettingsManager::MakeSettings () const
	{
		return new QSettings { QCoreApplication::organizationName (), QCoreApplication::applicationName () };
	}

	void XmlSettingsManager::FinishSettings (QSettings*) const
	{
	}
}
