#pragma once

class QMenu;
class QToolButton;

namespace Velnor
{
	class SeparateTabWidget;

	/** The context menu of the tab at index, or of the empty bar area for -1; owned by the caller. */
	QMenu* MakeTabContextMenu (SeparateTabWidget *widget, int index);

	/** Gives the new-tab button of the widget its action and menu. */
	void SetupNewTabButton (SeparateTabWidget *widget, QToolButton *button);

	/** Opens the default new tab of the widget's window. */
	void AddDefaultTab (SeparateTabWidget *widget);

	/** Opens a copy of the tab at index. */
	void CloneTab (SeparateTabWidget *widget, int index);

	/** Gives the widget the New-tab menu and the Additional actions, once the plug-ins are ready. */
	void FillNewTabMenus (SeparateTabWidget *widget);
}
