#pragma once

#include <QMap>
#include <QObject>

class QAction;
class QMenu;

namespace Velnor
{
	/** The main menu of a window, with its View and Tools sub-menus.
	 */
	class MainWindowMenuManager : public QObject
	{
		Q_OBJECT

		QMenu * const Menu_;
		QMenu * const MenuView_;
		QMenu * const MenuTools_;
	public:
		explicit MainWindowMenuManager (QObject *parent);
		~MainWindowMenuManager () override;

		QMenu* GetMenu () const;
		QMenu* GetSubMenu (const QString& name) const;

		/** Merges actions by menu name ("view", "tools") into the sub-menus. */
		void AddMenus (const QMap<QString, QList<QAction*>>& menus);

		/** Withdraws actions merged by AddMenus. */
		void RemoveMenus (const QMap<QString, QList<QAction*>>& menus);

		void FillToolMenu ();
	};
}
