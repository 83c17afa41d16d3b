#include "namedsettingsmanager.h"
#include <QCoreApplication>
#include <QSettings>

namespace Velnor
{
namespace Util
{
	NamedSettingsManager::NamedSettingsManager (const QString& componentName,
			bool loadAllKeys, QObject *parent)
	: BaseSettingsManager { loadAllKeys, parent }
	, ComponentName_ { componentName }
	{
		Init ();
	}

	NamedSettingsManager::~NamedSettingsManager ()
	{
		// Past this point the settings thread could only reach the pure functions.
		FlushPendingWrites ();
	}

	QString NamedSettingsManager::GetStoreName (const QString& componentName)
	{
		const auto& app = QCoreApplication::applicationName ();
		return componentName.isEmpty () ? app : app + '_' + componentName;
	}

	std::shared_ptr<QSettings> NamedSettingsManager::GetSettings () const
	{
		return BaseSettingsManager::GetSettings ();
	}

	QSettings* NamedSettingsManager::MakeSettings () const
	{
		return new QSettings { QCoreApplication::organizationName (), GetStoreName (ComponentName_) };
	}

	void NamedSettingsManager::FinishSettings (QSettings*) const
	{
	}
}
}
