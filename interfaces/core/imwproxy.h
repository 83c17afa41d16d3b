#pragma once

#include <Qt>
#include <QtPlugin>
#include <interfaces/interfaceids.h>

class QDockWidget;
class QKeySequence;
class QMenu;
class QToolBar;
class QWidget;

namespace Velnor
{
	/** One main window as plug-ins see it: its docks, tool bars and side widgets.
	 *
	 * Plug-ins get it from IRootWindowsManager::GetMWProxy with the window's index.
	 */
	class IMWProxy
	{
	public:
		/** Where AddSideWidget places a widget beside the tab area; other values place nothing. */
		enum WidgetArea : int
		{
			AreaLeft,
			AreaRight,
			AreaReserved
		};

		virtual ~IMWProxy () {}

		/** Adds the dock to the preferred window (whichever window's proxy is used)
		 * and puts its toggle action into that window's View menu.
		 */
		virtual void AddDockWidget (Qt::DockWidgetArea area, QDockWidget *dock) = 0;

		/** Shows the dock only while the tab is the current tab of its window;
		 * the dock follows the tab to other windows.
		 */
		virtual void AssociateDockWidget (QDockWidget *dock, QWidget *tab) = 0;

		/** Shows or hides the dock; a hidden dock counts as closed by the user. */
		virtual void SetDockWidgetVisibility (QDockWidget *dock, bool visible) = 0;

		/** Adds the dock's toggle action to the View menu of its window or removes it. */
		virtual void SetViewActionVisibility (QDockWidget *dock, bool visible) = 0;

		virtual void SetViewActionShortcut (QDockWidget *dock, const QKeySequence& sequence) = 0;

		virtual void AddToolbar (QToolBar *bar, Qt::ToolBarArea area) = 0;

		virtual void AddSideWidget (QWidget *widget, WidgetArea area) = 0;

		/** Hides a shown window, shows and raises a hidden one. */
		virtual void ToggleVisibility () = 0;

		/** Shows, activates and raises the window. */
		virtual void ShowMain () = 0;

		/** The menu of the window's main-menu button. */
		virtual QMenu* GetMainMenu () = 0;

		/** Hides the window's main-menu button. */
		virtual void HideMainMenu () = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IMWProxy, VELNOR_IID_IMWPROXY)
