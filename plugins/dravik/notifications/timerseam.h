#pragma once

#include <functional>

class QObject;
class QTimer;

namespace Velnor::Dravik
{
	/** The timing that the due-date notifier uses: one single-shot timer and
	 * delayed calls. Tests give their own to see and fire them.
	 */
	class TimerSeam
	{
	public:
		using Callback_f = std::function<void ()>;

		virtual ~TimerSeam () = default;

		/** Called on each timeout of the timer. */
		virtual void SetTimeoutHandler (Callback_f handler) = 0;

		/** (Re)starts the single-shot timer. */
		virtual void Start (int msecs) = 0;
		virtual void Stop () = 0;

		/** Calls the function once after msecs, unless the context is gone. */
		virtual void CallLater (int msecs, QObject *context, Callback_f func) = 0;
	};

	/** Qt's timers, precise: a coarse timer may fire up to 5 % early.
	 */
	class QtTimerSeam : public TimerSeam
	{
		QTimer * const Timer_;
		Callback_f Handler_;
	public:
		/** The timer becomes a child of the owner. */
		explicit QtTimerSeam (QObject *owner);

		void SetTimeoutHandler (Callback_f handler) override;
		void Start (int msecs) override;
		void Stop () override;
		void CallLater (int msecs, QObject *context, Callback_f func) override;
	};
}
