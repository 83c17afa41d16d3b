#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QTabBar>
#include <QtPlugin>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace Velnor
{
	/** The tabs of one main window as plug-ins see them.
	 *
	 * Indices are those of real tabs; the new-tab pseudo-tab is never counted.
	 * The signals are Qt signals of the object returned by GetQObject ().
	 */
	class ICoreTabWidget
	{
	public:
		virtual ~ICoreTabWidget () {}

		virtual QObject* GetQObject () = 0;
		virtual int WidgetCount () const = 0;
		virtual QWidget* Widget (int index) const = 0;
		virtual int IndexOf (QWidget *page) const = 0;

		/** A new context menu of the tab, owned by the caller. */
		virtual QMenu* GetTabMenu (int index) = 0;
		virtual QList<QAction*> GetTabBarActions () const = 0;

		virtual QString TabText (int index) const = 0;
		virtual void SetTabText (int index, const QString& text) = 0;
		virtual QIcon TabIcon (int index) const = 0;
		virtual QWidget* TabButton (int index, QTabBar::ButtonPosition position) const = 0;
		virtual QTabBar::ButtonPosition GetCloseButtonPosition () const = 0;
		virtual void SetTabClosable (int index, bool closable, QWidget *closeButton = nullptr) = 0;
		virtual int CurrentIndex () const = 0;
		virtual void MoveTab (int from, int to) = 0;
		virtual void setCurrentTab (int tabIndex) = 0;
		virtual void setCurrentWidget (QWidget *widget) = 0;
		virtual QWidget* GetPreviousWidget () const = 0;

		virtual void tabInserted (int index) = 0;
		virtual void currentChanged (int index) = 0;
		virtual void tabWasMoved (int from, int to) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::ICoreTabWidget, "org.Morvane.Velnor.ICoreTabWidget/1.0")
