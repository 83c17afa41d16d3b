/*
 * Keeps the callbacks behind a notification's actions and ties their lifetime to the entity.
 * AddFunction puts the callback in the handler and its name in the entity, and
 * notificationActionTriggered later takes an index into the callbacks, in the order they were
 * added.
 */
#include "notificationactionhandler.h"
#include <QCoreApplication>
#include <QStringList>
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		const QString HandlingObjectKey = QStringLiteral ("HandlingObject");
		const QString ActionsKey = QStringLiteral ("NotificationActions");

		/* The last entity copy may be dropped from inside an action of this
		 * very handler, so the handler goes away from the event loop.
		 */
		void DeleteHandler (QObject *handler)
		{
			// Deferred deletion needs an event loop, which cannot run without an application
			// object.
			if (QCoreApplication::instance ())
				handler->deleteLater ();
			else
				delete handler;
		}
	}

	NotificationActionHandler::NotificationActionHandler (Entity& entity, QObject*)
	: QObject { nullptr }
	, Entity_ { entity }
	{
		static const auto registered = qRegisterMetaType<QObject_ptr> ("QObject_ptr");
		Q_UNUSED (registered)

		const QObject_ptr self { this, &DeleteHandler };
		// This shared pointer is the owner, so the base gets a null parent: a parent would delete
		// the handler as well.
		Entity_.Additional_ [HandlingObjectKey] = QVariant::fromValue (self);
	}

	void NotificationActionHandler::AddFunction (const QString& name, std::function<void ()> function)
	{
		ActionFunctions_.append ({ name, std::move (function) });

		auto names = Entity_.Additional_ [ActionsKey].toStringList ();
		names << name;
		Entity_.Additional_ [ActionsKey] = names;
	}

	void NotificationActionHandler::AddDependentObject (QObject *object)
	{
		Dependents_ << object;
	}

	void NotificationActionHandler::notificationActionTriggered (int index)
	{
		if (index < 0 || index >= ActionFunctions_.size ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "action index out of range"
					<< index
					<< ActionFunctions_.size ();
			return;
		}

		const auto dependents = Dependents_;
		for (const auto& dependent : dependents)
			if (!dependent)
				return;

		// A copy keeps the callable alive while it runs, even if it changes the list of actions.
		const auto function = ActionFunctions_.at (index).second;
		function ();
	}
}
