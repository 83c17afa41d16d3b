#include "namedsettingsmanager.h"
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <util/util/settingsstorefile.h>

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
		// A FIFO in place of the store is refused: opening it would block for ever.
		return NewSettingsStore (QCoreApplication::organizationName (), GetStoreName (ComponentName_));
	}

	void NamedSettingsManager::FinishSettings (QSettings*) const
	{
	}
}
}
