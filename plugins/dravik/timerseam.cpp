/*
 * Puts timers on Qt's event loop: one restartable single-shot timer with a replaceable handler,
 * and separate one-off calls that leave that timer alone.
 */
#include "timerseam.h"
#include <QTimer>

namespace Velnor::Dravik
{
	QtTimerSeam::QtTimerSeam (QObject *owner)
	: Timer_ { new QTimer { owner } }
	{
		Timer_->setSingleShot (true);
		Timer_->setTimerType (Qt::PreciseTimer);
		QObject::connect (Timer_, &QTimer::timeout, Timer_,
				[this]
				{
					if (Handler_)
						Handler_ ();
				});
	}

	void QtTimerSeam::SetTimeoutHandler (Callback_f handler)
	{
		Handler_ = std::move (handler);
	}

	void QtTimerSeam::Start (int msecs)
	{
		// Starting a running timer restarts it, so the earlier timeout is dropped.
		Timer_->start (msecs);
	}

	void QtTimerSeam::Stop ()
	{
		Timer_->stop ();
	}

	void QtTimerSeam::CallLater (int msecs, QObject *context, Callback_f func)
	{
		QTimer::singleShot (msecs, Qt::PreciseTimer, context, std::move (func));
	}
}
