/*
 * Replaces real timers with a record: calls made through the seam only change the shared state,
 * and a test runs them by hand with Fire and RunLater.
 */
#include "manualtimerseam.h"
#include <QtTest>

namespace Velnor::Dravik::Test
{
	void ManualTimerSeam::State::Fire ()
	{
		QVERIFY (Active_);
		// Cleared before the handler runs, so that a Start made inside it stays in force.
		Active_ = false;
		Handler_ ();
	}

	void ManualTimerSeam::State::RunLater ()
	{
		// Emptied first, so a call that queues another leaves it for the next round. A destroyed
		// context has nulled its QPointer, and its call is dropped.
		for (const auto& later : std::exchange (Later_, {}))
			if (later.Context_)
				later.Func_ ();
	}

	ManualTimerSeam::ManualTimerSeam (std::shared_ptr<State> state)
	: State_ { std::move (state) }
	{
	}

	void ManualTimerSeam::SetTimeoutHandler (Callback_f handler)
	{
		State_->Handler_ = std::move (handler);
	}

	void ManualTimerSeam::Start (int msecs)
	{
		State_->Active_ = true;
		State_->Msecs_ = msecs;
	}

	void ManualTimerSeam::Stop ()
	{
		State_->Active_ = false;
		State_->Msecs_ = -1;
	}

	void ManualTimerSeam::CallLater (int msecs, QObject *context, Callback_f func)
	{
		State_->Later_.append ({ msecs, context, std::move (func) });
	}
}
