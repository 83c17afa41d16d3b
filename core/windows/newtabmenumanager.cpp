#include "windows/newtabmenumanager.h"

namespace Velnor
{
	NewTabMenuManager::NewTabMenuManager (QObject *parent)
	: QObject { parent }
	{
	}

	void NewTabMenuManager::AddObject (QObject *plugin)
	{
		if (!Objects_.contains (plugin))
			Objects_ << plugin;
	}

	void NewTabMenuManager::AddExportedActions (const QList<QList<QAction*>>& actions)
	{
		Actions_ += actions;
	}

	QObjectList NewTabMenuManager::GetObjects () const
	{
		return Objects_;
	}
}
