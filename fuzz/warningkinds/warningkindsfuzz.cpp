// Log messages (one a line, as peers' texts reach warnings) through the warning limiter: a
// message's kind is its repeat key's kind, neither holds a digit that starts a word, and
// no kind writes more lines a window than it may, whatever the messages quote.
#include <cctype>
#include <cstdlib>
#include <QHash>
#include <shell/warninglimiter.h>

namespace
{
	bool HasWordStartingDigit (const QByteArray& text)
	{
		for (int i = 0; i < text.size (); ++i)
			if (std::isdigit (static_cast<unsigned char> (text.at (i))) &&
					(!i || !(std::isalnum (static_cast<unsigned char> (text.at (i - 1))) || text.at (i - 1) == '_')))
				return true;
		return false;
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	using Velnor::DebugHandler::WarningLimiter;

	const QByteArray input { reinterpret_cast<const char*> (data), static_cast<int> (size) };
	WarningLimiter limiter;
	QHash<QByteArray, int> written;
	qint64 now = 0;
	for (const auto& message : input.split ('\n'))
	{
		const auto& kind = WarningLimiter::GetKind (message);
		const auto& repeatKey = WarningLimiter::GetRepeatKey (message);
		if (WarningLimiter::GetKind (repeatKey) != kind)
			std::abort ();
		if (HasWordStartingDigit (kind) || HasWordStartingDigit (repeatKey))
			std::abort ();

		// A byte 0x7f moves the clock a window on.
		if (message.startsWith ('\x7f'))
		{
			now += WarningLimiter::WindowMs;
			written.clear ();
		}
		const auto& decision = limiter.Check (message, now);
		if (decision.Write_ && ++written [kind] > WarningLimiter::KindBurst)
			std::abort ();
	}
	limiter.Flush ();
	return 0;
}
