#pragma once

#include <functional>
#include <QDateTime>

namespace Velnor::Tollamer
{
	/** The clock and the waits of the sessions; tests pass their own. */
	struct SessionConfig
	{
		std::function<QDateTime ()> Now_ = [] { return QDateTime::currentDateTime (); };
		/** Before a handshake is tried again after a failure. */
		int ReauthDelayMs_ = 120000;
		/** Before the next queued track after a failed submission. */
		int FailedSubmitDelayMs_ = 60000;
		/** Before the next queued track after a successful one. */
		int SubmitDelayMs_ = 10000;
		/** Without a byte of the answer for this long, a request fails. */
		int RequestTimeoutMs_ = 60000;
	};
}
