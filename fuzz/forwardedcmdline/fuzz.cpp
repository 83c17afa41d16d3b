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

	// A complete message is exactly the stream form of what was read...
	if (Serialize (result.Arguments_) != bytes)
		std::abort ();

	// ...and no shorter part of it is complete.
	if (size && Read (bytes.left (static_cast<int> (size) - 1)).Status_ != ReadStatus::Incomplete)
		std::abort ();

	return 0;
}
