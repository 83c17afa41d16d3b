/*
 * Passes objects that are added to a watched object, or polished in it, to the icon engine and
 * watches them as well, so later additions are caught at any depth. The child's type picks the
 * engine call; a plain container has its existing contents searched instead.
 */
#include "themes/childactioneventfilter.h"
#include <QAction>
#include <QChildEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include "themes/iconthemeengine.h"

namespace Velnor
{
	ChildActionEventFilter::ChildActionEventFilter (IconThemeEngine& engine, QObject *parent)
	: QObject { parent }
	, Engine_ { engine }
	{
	}

	bool ChildActionEventFilter::eventFilter (QObject *object, QEvent *event)
	{
		// ChildAdded can arrive while the child is still being constructed and qobject_cast cannot
		// see its final class; ChildPolished follows once it is complete.
		if (event->type () != QEvent::ChildAdded &&
				event->type () != QEvent::ChildPolished)
			return QObject::eventFilter (object, event);

		const auto child = static_cast<QChildEvent*> (event)->child ();
		// Installing the same filter twice does not double it in Qt, so handling both events is
		// harmless.
		child->installEventFilter (this);

		if (const auto action = qobject_cast<QAction*> (child))
			Engine_.UpdateIconset ({ action });
		else if (const auto toolButton = qobject_cast<QToolButton*> (child))
		{
			if (const auto action = toolButton->defaultAction ())
				Engine_.UpdateIconset ({ action });
			if (const auto menu = toolButton->menu ())
				Engine_.UpdateIconset ({ menu->menuAction () });
		}
		else if (const auto button = qobject_cast<QPushButton*> (child))
			Engine_.UpdateButtonIcons ({ button });
		else
		{
			if (const auto toolBar = qobject_cast<QToolBar*> (child))
				Engine_.UpdateIconset (toolBar->actions ());
			else
				Engine_.UpdateIconset (child->findChildren<QAction*> ());
			Engine_.UpdateButtonIcons (child->findChildren<QPushButton*> ());
			auto tabWidgets = child->findChildren<QTabWidget*> ();
			// findChildren leaves out the object itself, so a child that is a tab widget is added
			// by hand.
			if (const auto tabWidget = qobject_cast<QTabWidget*> (child))
				tabWidgets.prepend (tabWidget);
			Engine_.UpdateTabIcons (tabWidgets);
			for (const auto toolButton : child->findChildren<QToolButton*> ())
				if (toolButton->property ("ActionIcon").isValid ())
					Engine_.SetIcon (toolButton);
			for (const auto widget : child->findChildren<QWidget*> ())
				widget->installEventFilter (this);
		}

		return QObject::eventFilter (object, event);
	}
}
