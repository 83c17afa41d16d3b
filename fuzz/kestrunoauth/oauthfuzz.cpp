// Reads arbitrary bytes as an OAuth token reply and as the head of a request
// to the loopback callback. What is accepted always has both of its values.
#include <QCoreApplication>
#include <plugins/tolvek/kestrun/oauth/oauthreplies.h>
#include "../fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	using namespace Velnor::Tolvek::Kestrun;

	const auto& input = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));

	if (const auto& pair = ParseTokenReply (input))
		if (pair->Token_.isEmpty () || pair->Secret_.isEmpty ())
			Velnor::Fuzz::Fail ("a token reply accepted without its pair");

	if (const auto& params = ParseCallbackRequest (input))
		if (params->Token_.isEmpty () || params->Verifier_.isEmpty ())
			Velnor::Fuzz::Fail ("a callback accepted without token or verifier");
	return 0;
}
