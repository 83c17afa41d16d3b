#pragma once

#include <QObject>

namespace Velnor
{
	class RootWindowsManager;

	/** Docks of the main windows.
	 */
	class DockManager : public QObject
	{
		Q_OBJECT

		RootWindowsManager * const RootWM_;
	public:
		DockManager (RootWindowsManager *rootWM, QObject *parent);
	public slots:
		void handleTabMove (int from, int to, int tab);
	};
}
