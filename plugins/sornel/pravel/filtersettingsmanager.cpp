/*
 * Keeps each filter instance's settings in its own group of one common store, so that with the ID
 * "x" the key "Port" is stored as "x/Port".
 */
#include "filtersettingsmanager.h"
#include <QCoreApplication>
#include <QSettings>
#include <util/util/settingsstorefile.h>

namespace Velnor::SORNEL
{
	FilterSettingsManager::FilterSettingsManager (const QString& id, QObject *parent)
	: BaseSettingsManager { false, parent }
	, ID_ { id }
	{
		// Called here and not left to the base constructor, during which MakeSettings would not
		// dispatch to this class and ID_ would not be set.
		Init ();
	}

	FilterSettingsManager::~FilterSettingsManager ()
	{
		// Past this point the settings thread could only reach the pure functions.
		FlushPendingWrites ();
	}

	QString FilterSettingsManager::GetStoreName ()
	{
		return QCoreApplication::applicationName () + "_SORNEL_Effects";
	}

	QSettings* FilterSettingsManager::MakeSettings () const
	{
		const auto settings = Util::NewSettingsStore (QCoreApplication::organizationName (), GetStoreName ());
		settings->beginGroup (ID_);
		return settings;
	}

	void FilterSettingsManager::FinishSettings (QSettings *settings) const
	{
		settings->endGroup ();
	}
}
