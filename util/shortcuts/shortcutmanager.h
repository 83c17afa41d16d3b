#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/ihaveshortcuts.h>
#include <interfaces/structures.h>
#include "shortcutsconfig.h"

class QAction;
class QShortcut;

namespace Velnor::Util
{
	/** The registry of one component's configurable actions and shortcuts.
	 *
	 * The component registers its actions, shortcuts and action descriptions
	 * under stable identifiers and forwards its IHaveShortcuts calls here.
	 * Objects registered after the core's shortcut page has seen the component
	 * get the user's sequences at once. Registered objects are not owned; they
	 * are forgotten when destroyed.
	 */
	class UTIL_SHORTCUTS_API ShortcutManager : public QObject
	{
		Q_OBJECT

		ICoreProxy_ptr Proxy_;
		QObject *OwnerObject_ = nullptr;

		QHash<QString, QList<QAction*>> ActionsById_;
		QHash<QString, QList<QShortcut*>> ShortcutsById_;
		QHash<QShortcut*, QList<QPointer<QShortcut>>> ExtraShortcuts_;
		QHash<QString, Entity> GlobalEntities_;
		QMap<QString, ActionInfo> InfoById_;
	public:
		ShortcutManager (ICoreProxy_ptr proxy, QObject *parent = nullptr);

		/** The object under which the shortcut page lists the component: the
		 * one implementing its IHaveShortcuts. Set before registering anything.
		 */
		void SetObject (QObject *object);

		void RegisterAction (const QString& id, QAction *action);
		void RegisterShortcut (const QString& id, const ActionInfo& info, QShortcut *shortcut);

		/** Records a description; the first one with a text stays.
		 */
		void RegisterActionInfo (const QString& id, const ActionInfo& info);

		/** Prepares the announcement of a system-wide shortcut that invokes
		 * method on receiver.
		 */
		void RegisterGlobalShortcut (const QString& id,
				QObject *receiver, const QByteArray& method, const ActionInfo& info);

		/** Hands every prepared global shortcut to the core as an entity.
		 */
		void AnnounceGlobalShorcuts ();

		void SetShortcut (const QString& id, const QKeySequences_t& sequences);
		QMap<QString, ActionInfo> GetActionInfo () const;

		ShortcutManager& operator<< (const QPair<QString, QAction*>& pair);
	private:
		QIcon GetIcon (const QString& name) const;
		void ApplyStoredSequences (const QString& id);
		void DropExtras (QShortcut *shortcut);
	private slots:
		void handleActionDestroyed ();
		void handleShortcutDestroyed ();
	};
}
