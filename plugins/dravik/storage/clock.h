#pragma once

#include <functional>
#include <QDateTime>

namespace Velnor::Dravik
{
	using Clock_f = std::function<QDateTime ()>;

	/** The current local time as the to-do manager reads it: the system's
	 * unless a clock has been set.
	 */
	QDateTime Now ();

	/** Replaces the clock; an empty function restores the system's.
	 */
	void SetClock (Clock_f clock);
}
