#pragma once

class QMenu;
class QToolButton;
class QWidget;

namespace Velnor
{
	class SeparateTabWidget;

	/** The context menu of the tab at index, or of the empty bar area for -1; owned by the caller. */
	QMenu* MakeTabContextMenu (SeparateTabWidget *widget, int index);

	/** The menu of the empty bar area: the widget's tab bar actions. */
	QMenu* MakeTabBarActionsMenu (SeparateTabWidget *widget, QWidget *parent);

	/** The menu of the new-tab pseudo-tab: the actions of the widget's New-tab menu. */
	QMenu* MakeNewTabActionsMenu (SeparateTabWidget *widget, QWidget *parent);

	/** Gives the new-tab button of the widget its action and menu. */
	void SetupNewTabButton (SeparateTabWidget *widget, QToolButton *button);

	/** Opens the default new tab of the widget's window. */
	void AddDefaultTab (SeparateTabWidget *widget);

	/** Opens a copy of the tab at index. */
	void CloneTab (SeparateTabWidget *widget, int index);

	/** Gives the widget the New-tab menu and puts the Additional menu's actions first among its tab bar actions. */
	void FillNewTabMenus (SeparateTabWidget *widget);
}
