#pragma once

namespace Velnor
{
	/** Urgency of a notification; carried as a plain int under "Priority".
	 */
	enum Priority
	{
		PriorityLow = 0,
		PriorityInfo = 1,
		PriorityWarning = 2,
		PriorityCritical = 3
	};
}
