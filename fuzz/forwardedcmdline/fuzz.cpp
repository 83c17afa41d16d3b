// The message a second start sends to the running instance, read from arbitrary bytes.
#include <cstdlib>
#include <QByteArray>
#include <shell/forwardedmessage.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	using namespace Velnor::ForwardedMessage;

	const auto& bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto& result = Read (bytes);
	if (result.Status_ != ReadStatus::Complete)
		return 0;

	// Bytes after the string list are the reader's to ignore: the message is what comes before.
	if (result.Trailing_ < 0 || result.Trailing_ > static_cast<qint64> (size))
		std::abort ();
	const auto& message = bytes.left (static_cast<int> (size - result.Trailing_));

	// A complete message is exactly the stream form of what was read...
	if (Serialize (result.Arguments_) != message)
		std::abort ();

	// ...reads alone to the same list with nothing trailing...
	const auto& alone = Read (message);
	if (alone.Status_ != ReadStatus::Complete || alone.Arguments_ != result.Arguments_ || alone.Trailing_)
		std::abort ();

	// ...and no shorter part of it is complete.
	if (!message.isEmpty () && Read (message.left (message.size () - 1)).Status_ != ReadStatus::Incomplete)
		std::abort ();

	return 0;
}
