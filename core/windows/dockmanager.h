#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <interfaces/core/ihookproxy.h>

class QAction;
class QDockWidget;
class QMainWindow;

namespace Velnor
{
	namespace Util
	{
		class BaseHookInterconnector;
	}

	class DockToolbarManager;
	class MainWindow;
	class RootWindowsManager;

	/** The docks of all main windows: where they are, which tab they belong to, which
	 * ones the user closed and how wide they were.
	 */
	class DockManager : public QObject
	{
		Q_OBJECT

		struct DockRecord
		{
			QWidget *Tab_ = nullptr;
			QMainWindow *Window_ = nullptr;
			int Width_ = -1;
		};

		RootWindowsManager * const RootWM_;
		Util::BaseHookInterconnector * const Relay_;
		QHash<QDockWidget*, DockRecord> DockRecords_;
		QHash<QAction*, QDockWidget*> ToggleActionDocks_;
		QSet<QDockWidget*> ClosedDocks_;
		QHash<QMainWindow*, QPointer<DockToolbarManager>> ToolbarManagers_;
	public:
		/** Serves the windows of the manager, those there now and those to come; the dock
		 * tool bars' hooks go through the relay, which may be null.
		 */
		DockManager (RootWindowsManager *rootWM, Util::BaseHookInterconnector *relay, QObject *parent);

		/** Places the dock in the preferred window. */
		void AddDockWidget (QDockWidget *dock, Qt::DockWidgetArea area);

		/** Shows the dock only while the tab is current in its window. */
		void AssociateDockWidget (QDockWidget *dock, QWidget *tab);

		/** Shows or hides the dock; hiding counts as the user closing it. */
		void SetDockVisibility (QDockWidget *dock, bool visible);

		/** Puts the dock's toggle action into its window's View menu or takes it out. */
		void SetViewActionVisibility (QDockWidget *dock, bool visible);

		void MoveDockWidget (QDockWidget *dock, QMainWindow *from, QMainWindow *to);

		QSet<QDockWidget*> GetWindowDocks (QMainWindow *window) const;
		QSet<QDockWidget*> GetClosedDocks () const;

		DockToolbarManager* GetToolbarManager (QMainWindow *window) const;

		bool eventFilter (QObject *object, QEvent *event) override;
	private:
		void RecordDockVisibility (QDockWidget *dock, bool visible);
	public slots:
		void handleTabMove (int fromWindow, int toWindow, int tabIndex);
		void handleTabChanged (QWidget *tab);
	private slots:
		void revertDockSizes (QPointer<QDockWidget> dock, int minWidth, int maxWidth);
		void handleDockDestroyed ();
		void handleDockToggled (bool checked);
		void handleWindow (int index);
	signals:
		void hookDockWidgetActionVisToggled (Velnor::IHookProxy_ptr proxy,
				QMainWindow *window, QDockWidget *dock, bool toggleActionVisible);
	};
}
