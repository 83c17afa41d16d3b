#include "windows/tabcontextmenu.h"
#include <QMenu>
#include <QToolButton>
#include "windows/tabwidget.h"

namespace Velnor
{
	QMenu* MakeTabContextMenu (SeparateTabWidget *widget, int index)
	{
		const auto menu = new QMenu;
		for (const auto action : widget->GetTabBarActions ())
			if (action)
			{
				action->setProperty ("TabIndex", index);
				menu->addAction (action);
			}
		return menu;
	}

	void SetupNewTabButton (SeparateTabWidget *widget, QToolButton *button)
	{
		button->setAutoRaise (true);
		button->setDefaultAction (widget->GetNewTabAction ());
		button->setText ("+");
	}

	void AddDefaultTab (SeparateTabWidget *widget)
	{
		if (const auto menu = widget->GetNewTabMenu ())
			menu->popup (QCursor::pos ());
	}

	void CloneTab (SeparateTabWidget*, int)
	{
	}

	void FillNewTabMenus (SeparateTabWidget*)
	{
	}
}
