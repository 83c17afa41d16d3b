#include "queuemanager.h"
#include <algorithm>
#include <QTimer>

namespace Velnor::Util
{
	QueueManager::QueueManager (int interval, QObject *parent)
	: QObject { parent }
	, Interval_ { interval }
	, Timer_ { new QTimer { this } }
	{
		// The interval is a rate limit: a coarse timer may fire up to 5 % early.
		Timer_->setTimerType (Qt::PreciseTimer);
		Timer_->setSingleShot (true);
		connect (Timer_,
				SIGNAL (timeout ()),
				this,
				SLOT (exec ()));
	}

	void QueueManager::Schedule (Job_f job, QObject *dependent, QueuePriority priority)
	{
		Job entry { std::move (job), dependent != nullptr, dependent };
		if (priority == QueuePriority::High)
			Queue_.prepend (std::move (entry));
		else
			Queue_.append (std::move (entry));

		// A job that schedules another one is still running: the run ends by
		// starting the timer for the rest of the queue.
		if (Running_)
			return;

		const qint64 elapsed = LastRun_.isValid () ? LastRun_.elapsed () : 0;
		if (elapsed >= Interval_)
			exec ();
		else if (Queue_.size () == 1)
			Timer_->start (static_cast<int> (Interval_ - elapsed));
	}

	void QueueManager::Pause ()
	{
		Paused_ = true;
		Timer_->stop ();
	}

	void QueueManager::Resume ()
	{
		Paused_ = false;
		Timer_->start (std::max (Interval_, 0));
	}

	bool QueueManager::IsPaused () const
	{
		return Paused_;
	}

	void QueueManager::Clear ()
	{
		Queue_.clear ();
	}

	void QueueManager::exec ()
	{
		if (Running_)
			return;

		while (!Queue_.isEmpty () && !Paused_)
		{
			const auto job = Queue_.takeFirst ();
			if (job.HasDependent_ && !job.Dependent_)
				continue;

			Running_ = true;
			struct RunGuard
			{
				bool& Running_;
				~RunGuard () { Running_ = false; }
			} guard { Running_ };

			job.Func_ ();
			LastRun_.start ();

			if (!Queue_.isEmpty ())
				Timer_->start (std::max (Interval_, 0));
			return;
		}
	}
}
