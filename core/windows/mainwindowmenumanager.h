#pragma once

#include <memory>
#include <QList>
#include <QMap>
#include <QObject>

class QAction;
class QMenu;

namespace Velnor
{
	class IIconThemeManager;
	class IPluginsManager;

	/** The window actions that the main menu shows.
	 */
	struct MainMenuActions
	{
		QAction *NewWindow_ = nullptr;
		QAction *AddTask_ = nullptr;
		QAction *Settings_ = nullptr;
		QAction *AboutVelnor_ = nullptr;
		QAction *Restart_ = nullptr;
		QAction *Quit_ = nullptr;
		QAction *ShowStatusBar_ = nullptr;
		QAction *FullscreenMode_ = nullptr;
	};

	/** The main menu of a window, with its View and Tools sub-menus.
	 *
	 * A sub-menu of the main menu is disabled while it holds nothing to choose.
	 */
	class MainWindowMenuManager : public QObject
	{
		Q_OBJECT

		IIconThemeManager * const Icons_;
		const std::shared_ptr<QMenu> Menu_;
		QMenu * const MenuView_;
		QMenu * const MenuTools_;
	public:
		enum class Role
		{
			Tools,
			View
		};

		MainWindowMenuManager (const MainMenuActions& actions, QMenu *newTabMenu,
				IIconThemeManager *icons, QObject *parent = nullptr);
		~MainWindowMenuManager () override;

		QMenu* GetMenu () const;
		QMenu* GetSubMenu (Role role) const;

		/** Merges groups of actions: "view" and "tools" into those sub-menus,
		 * any other key into the sub-menu of that title, made when missing.
		 */
		void AddMenus (const QMap<QString, QList<QAction*>>& menus);
		void RemoveMenus (const QMap<QString, QList<QAction*>>& menus);

		/** Adds every plug-in's Tools actions, a group per plug-in.
		 */
		void FillToolMenu (IPluginsManager *pm);
	protected:
		bool eventFilter (QObject *object, QEvent *event) override;
	private:
		QMenu* FindSubMenu (const QString& text) const;
		void WatchSubMenu (QMenu *menu);
	};
}
