#pragma once

#include <QObject>
#include <QList>

class QAction;

namespace Velnor
{
	/** The New-tab menu: tab classes of tab plug-ins and exported actions.
	 */
	class NewTabMenuManager : public QObject
	{
		Q_OBJECT

		QObjectList Objects_;
		QList<QList<QAction*>> Actions_;
	public:
		explicit NewTabMenuManager (QObject *parent = nullptr);

		/** Adds the tab classes of an IHaveTabs plug-in.
		 */
		void AddObject (QObject *plugin);

		void AddExportedActions (const QList<QList<QAction*>>& actions);

		QObjectList GetObjects () const;
	};
}
