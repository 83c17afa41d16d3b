#pragma once

#include <QList>
#include <QStringList>
#include <interfaces/ientityhandler.h>
#include <interfaces/structures.h>
#include "fakeplugin.h"

namespace Velnor::TestSupport
{
	/** Stands for the notification component: handles every entity whose
	 * kind begins with "x-velnor/notification" (priority 1000), records it
	 * and can trigger its actions as the component would.
	 */
	class RecordingNotificationConsumer : public FakePlugin
										, public IEntityHandler
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityHandler)
	public:
		QList<Entity> Entities_;
		/** Whether it claims notifications now, as a loaded or an absent component. */
		bool Accepting_ = true;

		explicit RecordingNotificationConsumer (QObject *parent = nullptr);

		HandleTestResult CouldHandle (const Entity& entity) const override;
		void Handle (Entity entity) override;

		/** The names under "NotificationActions" of the recorded entity.
		 */
		QStringList GetActionNames (int entityIndex) const;

		/** Calls notificationActionTriggered (actionIndex) on the entity's
		 * "HandlingObject"; false when the entity has none.
		 */
		bool TriggerAction (int entityIndex, int actionIndex) const;

		/** Drops the recorded entities (and so their handling objects).
		 */
		void Clear ();
	};
}
