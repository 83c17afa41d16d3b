#pragma once

#include <memory>
#include <QList>
#include <QPointer>
#include <plugins/dravik/notifications/timerseam.h>

namespace Velnor::Dravik::Test
{
	/** A timer seam that the test reads and fires; the state outlives the
	 * seam, which the notifier owns.
	 */
	class ManualTimerSeam : public TimerSeam
	{
	public:
		struct Later
		{
			int Msecs_;
			QPointer<QObject> Context_;
			Callback_f Func_;
		};

		struct State
		{
			bool Active_ = false;
			int Msecs_ = -1;
			Callback_f Handler_;
			QList<Later> Later_;

			/** Times out the armed timer. */
			void Fire ();

			/** Runs and drops the delayed calls made so far. */
			void RunLater ();
		};
	private:
		const std::shared_ptr<State> State_;
	public:
		explicit ManualTimerSeam (std::shared_ptr<State> state);

		void SetTimeoutHandler (Callback_f handler) override;
		void Start (int msecs) override;
		void Stop () override;
		void CallLater (int msecs, QObject *context, Callback_f func) override;
	};
}
