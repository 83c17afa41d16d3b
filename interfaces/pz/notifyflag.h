#pragma once

#include <QFlags>

namespace Velnor::PZ
{
	/** Options of a notification rule; each set flag becomes an entity key
	 * holding true.
	 */
	enum NotifyFlag
	{
		NotifyNone = 0,
		NotifySingleShot = 1 << 0,
		NotifyTransient = 1 << 1,
		NotifyPersistent = 1 << 2,
		NotifyAudio = 1 << 3
	};

	Q_DECLARE_FLAGS (NotifyFlags, NotifyFlag)
	Q_DECLARE_OPERATORS_FOR_FLAGS (NotifyFlags)
}
