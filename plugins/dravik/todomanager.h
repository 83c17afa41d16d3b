#pragma once

#include <memory>
#include <QObject>
#include <interfaces/structures.h>
#include "notifications/timerseam.h"

namespace Velnor::Dravik
{
	class TodoStorage;
	class StorageModel;
	class NotificationsManager;

	/** The tasks of one context: their storage, the tree model over it and
	 * the due-date notifier, whose entities it passes on.
	 */
	class TodoManager : public QObject
	{
		Q_OBJECT

		const QString Context_;
		TodoStorage * const Storage_;
		StorageModel * const Model_;
		NotificationsManager * const Notifications_;
	public:
		/** The notifier uses Qt's timers unless a seam is given.
		 */
		explicit TodoManager (const QString& context, QObject *parent = nullptr,
				std::unique_ptr<TimerSeam> timer = {});

		TodoStorage* GetTodoStorage () const;
		StorageModel* GetTodoModel () const;
	signals:
		void gotEntity (const Velnor::Entity& entity);
	};
}
