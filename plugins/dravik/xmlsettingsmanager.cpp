#include "xmlsettingsmanager.h"
#include <QCoreApplication>
#include <QSettings>

namespace Velnor::Dravik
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
		return new QSettings { QCoreApplication::organizationName (),
				QCoreApplication::applicationName () + "_Dravik" };
	}

	void XmlSettingsManager::FinishSettings (QSettings*) const
	{
	}
}
