#pragma once

#include <QByteArray>
#include <QtPlugin>

class QMainWindow;
class QObject;

namespace Velnor
{
	class ICoreTabWidget;
	class IMWProxy;
	class ITabWidget;

	/** The core's main windows, their tab widgets and main-window proxies.
	 *
	 * Window indices run from 0 to GetWindowsCount () - 1; window 0 is never removed.
	 * The signals are Qt signals of the object returned by GetQObject ().
	 */
	class IRootWindowsManager
	{
	public:
		virtual ~IRootWindowsManager () {}

		virtual QObject* GetQObject () = 0;
		virtual int GetWindowsCount () const = 0;

		/** The window for anything new. */
		virtual int GetPreferredWindowIndex () const = 0;

		/** The window for a new tab of the class, -1 for a new window. */
		virtual int GetPreferredWindowIndex (const QByteArray& tabClass) const = 0;

		QMainWindow* GetPreferredWindow () const
		{
			return GetMainWindow (GetPreferredWindowIndex ());
		}

		/** The window whose tab widget holds the tab, -1 if none. */
		virtual int GetWindowForTab (ITabWidget *tab) const = 0;

		virtual IMWProxy* GetMWProxy (int window) const = 0;
		virtual QMainWindow* GetMainWindow (int window) const = 0;
		virtual int GetWindowIndex (QMainWindow *window) const = 0;
		virtual ICoreTabWidget* GetTabWidget (int window) const = 0;

		int GetWindowIndex (ICoreTabWidget *tabWidget) const
		{
			for (int i = 0, count = GetWindowsCount (); i < count; ++i)
				if (GetTabWidget (i) == tabWidget)
					return i;
			return -1;
		}

		virtual void windowAdded (int window) = 0;
		virtual void windowRemoved (int window) = 0;
		virtual void currentWindowChanged (int from, int to) = 0;
		virtual void tabAdded (int window, int tab) = 0;
		virtual void tabIsRemoving (int window, int tab) = 0;
		virtual void tabIsMoving (int fromWindow, int toWindow, int tab) = 0;
		virtual void tabMoved (int fromWindow, int toWindow, int tab) = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IRootWindowsManager, "org.Velnor.IRootWindowsManager/1.0")
