#include "windows/dockmanager.h"

namespace Velnor
{
	DockManager::DockManager (RootWindowsManager *rootWM, QObject *parent)
	: QObject { parent }
	, RootWM_ { rootWM }
	{
	}

	void DockManager::handleTabMove (int, int, int)
	{
	}
}
