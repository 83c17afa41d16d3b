#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QTabWidget;
class QWidget;

namespace Velnor
{
	namespace Util
	{
		class BaseSettingsManager;
	}

	/** Where a page is now: its window and tab index, -1 when nowhere.
	 */
	struct TabLocation
	{
		int Window_ = -1;
		int Tab_ = -1;
	};

	/** What the tab menu needs of the windows.
	 */
	class TabMenuWindows
	{
	public:
		virtual ~TabMenuWindows () = default;

		virtual int GetWindowsCount () const = 0;
		virtual QWidget* GetWindow (int index) const = 0;
		virtual int GetWindowIndex (const QWidget *window) const = 0;
		/** The window and index that hold the page now.
		 */
		virtual TabLocation Locate (const QWidget *page) const = 0;

		virtual void MoveTabToNewWindow (int tab, int fromWindow) = 0;
		virtual void MoveTabToExistingWindow (int tab, int fromWindow, int toWindow) = 0;
	};

	/** Builds the context menu of a tab.
	 *
	 * Its actions carry the page itself beside "TabIndex": when one fires, the
	 * page's window and index are looked up again, so a tab or window closed
	 * or moved while the menu was open never makes it act on another tab.
	 */
	class TabContextMenu : public QObject
	{
		Q_OBJECT

		TabMenuWindows * const Windows_;
		Util::BaseSettingsManager * const Settings_;
	public:
		TabContextMenu (TabMenuWindows *windows, Util::BaseSettingsManager *settings, QObject *parent = nullptr);

		/** The menu of tab index of tabs, which is in window; the caller owns it.
		 */
		QMenu* GetTabMenu (QTabWidget *tabs, int index, QWidget *window,
				const QList<QPointer<QAction>>& tabBarActions);

		/** The menu of the page shown as tab index (titled tabText) in window.
		 */
		QMenu* GetTabMenu (QWidget *page, const QString& tabText, int index, QWidget *window,
				const QList<QPointer<QAction>>& tabBarActions);

		/** The page the action of a tab menu (or a tab bar action in it) was
		 * last shown for, null once it is gone.
		 */
		static QWidget* GetPage (const QAction *action);

		/** The page's location now, -1s when the page or the windows are gone.
		 */
		TabLocation Relocate (const QAction *action) const;

		/** Asks the page's owner to open a copy of it.
		 */
		static void CloneTab (QWidget *page);
		static bool IsCloneable (QWidget *page);
	private:
		QAction* MakePageAction (QMenu *menu, const QString& text, QWidget *page, int index);
	};
}
