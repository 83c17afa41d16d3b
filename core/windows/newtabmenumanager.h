#pragma once

#include <functional>
#include <QObject>
#include <QList>
#include <QMap>
#include <QSet>

class QAction;
class QMenu;

namespace Velnor
{
	namespace Util
	{
		class BaseSettingsManager;
	}

	class ITabWidget;

	/** The New-tab menu: an action per openable tab class of every tab
	 * plug-in, and the Additional menu of exported actions.
	 */
	class NewTabMenuManager : public QObject
	{
		Q_OBJECT
	public:
		/** The plug-ins expecting any of the given plug-in classes.
		 */
		using ParentFinder_t = std::function<QObjectList (const QSet<QByteArray>&)>;
	private:
		Util::BaseSettingsManager * const Settings_;
		const ParentFinder_t FindParents_;

		QMenu * const NewTabMenu_;
		QMenu * const AdditionalMenu_;

		QObjectList RegisteredObjects_;
		QSet<QChar> UsedAccelerators_;
		QMap<QObject*, QMap<QString, QAction*>> HiddenActions_;
	public:
		/** The settings keep the "Hide" records of auto-open classes.
		 */
		NewTabMenuManager (Util::BaseSettingsManager *settings,
				ParentFinder_t findParents,
				QObject *parent = nullptr);
		~NewTabMenuManager () override;

		QMenu* GetNewTabMenu () const;

		/** The Additional menu with the New-tab menu as its first entry.
		 */
		QMenu* GetAdditionalMenu ();

		void AddObject (QObject *plugin);
		void AddExportedActions (QList<QList<QAction*>> groups);

		void SingleAdded (ITabWidget *tab);
		void SingleRemoved (ITabWidget *tab);
		void ToggleHide (ITabWidget *tab, bool hide);
		void ToggleHide (QObject *plugin, const QByteArray& tabClass, bool hide);

		/** The key of the record that an auto-open class was opened once.
		 */
		static QString HideKey (const QByteArray& pluginId, const QByteArray& tabClass);
		/** Puts "&" before the first character of text not in used, and adds it.
		 */
		static QString AddAccelerator (QString text, QSet<QChar>& used);
	private:
		void OpenTab (QAction *action);
		void InsertAction (QAction *action);
		void InsertAction (QAction *action, QObject *plugin, bool sub);
		static QAction* FindInsertPosition (const QString& text, QMenu *menu);
	private slots:
		void handleNewTabRequested ();
	};
}
