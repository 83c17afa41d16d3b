/*
 * Keeps one replaceable clock behind Now (), which falls back to the system's while none is set.
 */
#include "clock.h"

namespace Velnor::Dravik
{
	namespace
	{
		Clock_f& CurrentClock ()
		{
			static Clock_f clock;
			return clock;
		}
	}

	QDateTime Now ()
	{
		const auto& clock = CurrentClock ();
		return clock ? clock () : QDateTime::currentDateTime ();
	}

	void SetClock (Clock_f clock)
	{
		CurrentClock () = std::move (clock);
	}
}
