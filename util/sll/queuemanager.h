#pragma once

#include <functional>
#include <QObject>
#include <QPointer>
#include <QElapsedTimer>
#include <QList>
#include "sllconfig.h"

class QTimer;

namespace Velnor::Util
{
	enum class QueuePriority
	{
		Normal,
		High
	};

	/** Runs queued jobs one at a time with a minimum pause between them.
	 *
	 * A job tied to a dependent object is dropped without running when that
	 * object is gone by the time of its turn.
	 */
	class UTIL_SLL_API QueueManager : public QObject
	{
		Q_OBJECT
	public:
		using Job_f = std::function<void ()>;
	private:
		struct Job
		{
			Job_f Func_;
			bool HasDependent_;
			QPointer<QObject> Dependent_;
		};

		const int Interval_;
		QTimer * const Timer_;

		// Monotonic, so that changes of the wall clock don't shift the queue.
		QElapsedTimer LastRun_;

		bool Paused_ = false;
		bool Running_ = false;

		QList<Job> Queue_;
	public:
		/** interval is the minimum pause between two jobs in milliseconds.
		 */
		explicit QueueManager (int interval, QObject *parent = nullptr);

		void Schedule (Job_f job,
				QObject *dependent = nullptr,
				QueuePriority priority = QueuePriority::Normal);

		void Pause ();
		void Resume ();
		bool IsPaused () const;

		void Clear ();
	public slots:
		void exec ();
	};
}
