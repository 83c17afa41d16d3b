#include <cstdint>
#include <cstdlib>
#include <QByteArray>
#include <plugins/tollamer/protocol.h>

using namespace Velnor::Tollamer;

// A service's answers to a handshake and to a submission.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto& input = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));

	const auto& reply = ParseHandshakeReply (input);
	// Lines come trimmed; the session and its addresses only with "OK".
	if (reply.Status_ != reply.Status_.trimmed () || reply.Status_.contains ('\n'))
		abort ();
	if (reply.Status_ != "OK" && (!reply.SessionId_.isEmpty () || !reply.NowPlayingUrl_.isEmpty ()))
		abort ();
	if (HandshakeFailureText (reply.Status_, "service").isEmpty ())
		abort ();

	const auto accepted = IsSubmissionAccepted (input);
	if (accepted && !input.trimmed ().startsWith ("OK"))
		abort ();
	return 0;
}
