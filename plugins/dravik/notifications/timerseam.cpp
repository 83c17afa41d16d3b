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
		Timer_->start (msecs);
	}

	void QtTimerSeam::Stop ()
	{
		Timer_->stop ();
	}

	void QtTimerSeam::CallLater (int msecs, QObject *context, Callback_f func)
	{
		// A timer of the context's own, not QTimer::singleShot: that one keeps the
		// function beyond the context until it fires, and so beyond this module's code
		// once the plug-in is unloaded.
		const auto timer = new QTimer { context };
		timer->setSingleShot (true);
		timer->setTimerType (Qt::PreciseTimer);
		QObject::connect (timer, &QTimer::timeout, timer,
				[timer, func = std::move (func)]
				{
					timer->deleteLater ();
					func ();
				});
		timer->start (msecs);
	}
}
