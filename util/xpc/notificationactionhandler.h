#pragma once

#include <functional>
#include <memory>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <interfaces/structures.h>
#include "xpcconfig.h"

using QObject_ptr = std::shared_ptr<QObject>;

Q_DECLARE_METATYPE (QObject_ptr)

namespace Velnor::Util
{
	/** Attaches actions to a notification entity and runs them when the
	 * notification component triggers them.
	 *
	 * Create it with new on the entity before the entity is emitted: it
	 * stores itself under "HandlingObject" and is owned by the entity and
	 * its copies. The entity must outlive the last AddFunction () call.
	 */
	class UTIL_XPC_API NotificationActionHandler : public QObject
	{
		Q_OBJECT

		Entity& Entity_;
		QList<QPair<QString, std::function<void ()>>> ActionFunctions_;
		QList<QPointer<QObject>> Dependents_;
	public:
		/** The parent is not used: the entity's copies own the handler.
		 */
		explicit NotificationActionHandler (Entity& entity, QObject *parent = nullptr);

		/** Appends an action; its name goes to "NotificationActions".
		 */
		void AddFunction (const QString& name, std::function<void ()> function);

		/** No action runs once one of the dependent objects is destroyed.
		 */
		void AddDependentObject (QObject *object);
	public slots:
		void notificationActionTriggered (int index);
	};
}
