#pragma once

#include <memory>
#include <QObject>
#include <interfaces/structures.h>
#include "storage/todoitem.h"

namespace Velnor::Dravik
{
	class TodoStorage;
	class TimerSeam;

	/** Raises a notification entity when the nearest due time of a task
	 * in the storage arrives.
	 */
	class NotificationsManager : public QObject
	{
		Q_OBJECT

		TodoStorage * const Storage_;
		const std::unique_ptr<TimerSeam> Timer_;
		TodoItem_ptr DueItem_;
	public:
		/** The longest wait the timer is started for, in seconds. */
		static constexpr int MaxTimerSecs = 214748;

		/** The wait before a longer wait is looked at again, in milliseconds. */
		static constexpr int RecheckMsecs = 214748364;

		/** The pause after a notification before the next due time is chosen. */
		static constexpr int AfterNotifyMsecs = 1100;

		/** Qt's timers unless a seam is given; the storage becomes the parent. */
		explicit NotificationsManager (TodoStorage *storage, std::unique_ptr<TimerSeam> timer = {});
		~NotificationsManager () override;
	public slots:
		void readjustTimer ();
	private slots:
		void handleItemAdded (int index);
		void handleTimer ();
	private:
		/** Starts the timer for DueItem_ (or a later look for a far one). */
		void Aim (const QDateTime& now);
	signals:
		void gotEntity (const Velnor::Entity& entity);
	};
}
