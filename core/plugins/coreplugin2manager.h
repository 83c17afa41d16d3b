/*
 * Lists the points at which the core lets its sub-plug-ins step in, each as a Qt signal. The
 * signals have no bodies here: moc generates them, and the base class brings the connecting
 * machinery. Each one carries a hook proxy as its first argument.
 */
#pragma once

#include <QObject>
#include <QNetworkAccessManager>
#include <interfaces/core/ihookproxy.h>
#include <util/xpc/basehookinterconnector.h>

class QMainWindow;
class QDockWidget;
class QAction;
class QToolBar;
class QMenu;
class QIODevice;
class QSystemTrayIcon;
class QWidget;

namespace Velnor
{
	/** Relays the core's hook signals to the sub-plug-ins of the core.
	 */
	class CorePlugin2Manager : public Util::BaseHookInterconnector
	{
		Q_OBJECT
	public:
		/* Without a parent the maker has to delete the object, as CoreInstanceObject does in its
		   destructor. */
		explicit CorePlugin2Manager (QObject *parent = nullptr);
	signals:
		/* The proxy type is written with its namespace because Qt compares signal arguments as
		   text, and the type is registered under "Velnor::IHookProxy_ptr". */
		void hookDockWidgetActionVisToggled (Velnor::IHookProxy_ptr proxy,
				QMainWindow *window, QDockWidget *dock, bool toggleActionVisible);
		void hookAddingDockAction (Velnor::IHookProxy_ptr proxy,
				QMainWindow *window, QAction *action, Qt::DockWidgetArea area);
		void hookRemovingDockAction (Velnor::IHookProxy_ptr proxy,
				QMainWindow *window, QAction *action, Qt::DockWidgetArea area);
		void hookDockBarWillBeShown (Velnor::IHookProxy_ptr proxy,
				QMainWindow *window, QToolBar *bar, Qt::DockWidgetArea area);
		void hookGonnaFillMenu (Velnor::IHookProxy_ptr proxy);
		void hookGonnaFillQuickLaunch (Velnor::IHookProxy_ptr proxy);
		void hookGonnaShowStatusBar (Velnor::IHookProxy_ptr proxy, bool show);
		/* The operation and the device come as pointers to the caller's variables, so a handler
		   can replace either. */
		void hookNAMCreateRequest (Velnor::IHookProxy_ptr proxy,
				QNetworkAccessManager *manager,
				QNetworkAccessManager::Operation *op,
				QIODevice **dev);
		void hookTabContextMenuFill (Velnor::IHookProxy_ptr proxy,
				QMenu *menu, int index, int windowId);
		void hookTabAdding (Velnor::IHookProxy_ptr proxy, QWidget *tabWidget);
		void hookTabFinishedMoving (Velnor::IHookProxy_ptr proxy, int index, int windowId);
		void hookTabSetText (Velnor::IHookProxy_ptr proxy, int index, int windowId);
		void hookTabIsRemoving (Velnor::IHookProxy_ptr proxy, int index, int windowId);
		/* Three overloads, for a known widget, a known tab class or neither. Connecting by member
		   pointer has to select one explicitly, for example with qOverload. */
		void hookGetPreferredWindowIndex (Velnor::IHookProxy_ptr proxy, const QWidget *widget);
		void hookGetPreferredWindowIndex (Velnor::IHookProxy_ptr proxy, QByteArray tabClass);
		void hookGetPreferredWindowIndex (Velnor::IHookProxy_ptr proxy);
		void hookTrayIconCreated (Velnor::IHookProxy_ptr proxy, QSystemTrayIcon *icon);
		void hookTrayIconVisibilityChanged (Velnor::IHookProxy_ptr proxy,
				QSystemTrayIcon *icon, bool visible);
	};
}
