#include "writesignals.h"
#include <csignal>

namespace Velnor::Util
{
	void IgnoreFailedWriteSignals ()
	{
		// sendfile has no MSG_NOSIGNAL: a client that resets during a transfer raises SIGPIPE.
		std::signal (SIGPIPE, SIG_IGN);
		std::signal (SIGXFSZ, SIG_IGN);
	}
}
