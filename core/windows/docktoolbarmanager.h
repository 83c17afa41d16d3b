#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <interfaces/core/ihookproxy.h>

class QAction;
class QDockWidget;
class QMainWindow;
class QToolBar;

namespace Velnor
{
	namespace Util
	{
		class BaseHookInterconnector;
	}

	class DockManager;
	class MainWindow;

	/** The dock tool bars of one window: the toggle action of every docked dock sits on
	 * the tool bar of its side, and the docks of one side are shown by turns.
	 */
	class DockToolbarManager : public QObject
	{
		Q_OBJECT

		MainWindow * const Window_;
		const QPointer<DockManager> Manager_;
		QMap<Qt::DockWidgetArea, QToolBar*> AreaToolbars_;
		QMap<QAction*, QDockWidget*> ActionDocks_;
	public:
		/** Takes over the window's four dock tool bars; the hooks reach the plug-ins
		 * through the relay, which may be null.
		 */
		DockToolbarManager (MainWindow *window, DockManager *manager, Util::BaseHookInterconnector *relay);

		/** Puts the dock's toggle action on the tool bar of the area. */
		void AddDock (QDockWidget *dock, Qt::DockWidgetArea area);

		/** Stops following the dock and takes its toggle action off the tool bars. */
		void RemoveDock (QDockWidget *dock);

		/** Takes the action off the tool bars; the dock itself is not touched. */
		void RemoveDock (QDockWidget *dock, QAction *toggleAction);
	private:
		void HandleActionToggled (QAction *action, bool checked);
		void ShowLater (QDockWidget *dock);
		QDockWidget* DockOf (QAction *action) const;
	private slots:
		void updateDockLocation (Qt::DockWidgetArea area);
		void handleDockFloating (bool floating);
		void handleActionToggled (bool checked);
	signals:
		void hookAddingDockAction (Velnor::IHookProxy_ptr proxy,
				QMainWindow *window, QAction *action, Qt::DockWidgetArea area);
		void hookRemovingDockAction (Velnor::IHookProxy_ptr proxy,
				QMainWindow *window, QAction *action, Qt::DockWidgetArea area);
		void hookDockBarWillBeShown (Velnor::IHookProxy_ptr proxy,
				QMainWindow *window, QToolBar *bar, Qt::DockWidgetArea area);
	};
}
