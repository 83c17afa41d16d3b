/*
 * Accepts notification entities, keeps them in order of arrival and lets a test press their
 * actions. Both action methods address an entity by its position in that list, so positions start
 * again from 0 after Clear ().
 */
#include "recordingnotificationconsumer.h"
#include <util/util/signature.h>
#include <QMetaObject>
#include <QtDebug>
#include <util/xpc/notificationactionhandler.h>

namespace Velnor::TestSupport
{
	RecordingNotificationConsumer::RecordingNotificationConsumer (QObject *parent)
	: FakePlugin { "org.Velnor.Tests.NotificationConsumer", QStringLiteral ("Notification consumer"), parent }
	{
	}

	HandleTestResult RecordingNotificationConsumer::CouldHandle (const Entity& entity) const
	{
		// A prefix match, so longer types such as "x-velnor/notification-extra" are accepted too;
		// Accepting_ turns every entity down when false.
		return Accepting_ && entity.Mime_.startsWith (QLatin1String ("x-velnor/notification")) ? 1000 : 0;
	}

	void RecordingNotificationConsumer::Handle (Entity entity)
	{
		Entities_ << entity;
	}

	QStringList RecordingNotificationConsumer::GetActionNames (int entityIndex) const
	{
		if (entityIndex < 0 || entityIndex >= Entities_.size ())
			return {};
		return Entities_.at (entityIndex).Additional_.value (QStringLiteral ("NotificationActions")).toStringList ();
	}

	bool RecordingNotificationConsumer::TriggerAction (int entityIndex, int actionIndex) const
	{
		if (entityIndex < 0 || entityIndex >= Entities_.size ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no entity"
					<< entityIndex;
			return false;
		}

		// A missing entry or one of another type yields a null pointer, and the trigger then
		// returns false.
		const auto& object = Entities_.at (entityIndex).Additional_.value (QStringLiteral ("HandlingObject")).value<QObject_ptr> ();
		if (!object)
			return false;

		// The direct connection runs the method before this returns. The result is false when the
		// object has no such invokable method; the action index is passed on unchecked.
		return QMetaObject::invokeMethod (object.get (),
				"notificationActionTriggered",
				Qt::DirectConnection,
				Q_ARG (int, actionIndex));
	}

	void RecordingNotificationConsumer::Clear ()
	{
		Entities_.clear ();
	}
}
