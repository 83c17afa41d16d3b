// Reads the service's answer to a token request from arbitrary bytes: only an answer
// without "error" and with a non-empty token gives a token.
#include <QCoreApplication>
#include <plugins/cumbrel/brunnel/authmanager.h>
#include "../fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	Velnor::Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Velnor::Fuzz::RequireInitialised ();
	using Velnor::Cumbrel::Brunnel::AuthManager;
	using Outcome = AuthManager::TokenReply::Outcome;

	const auto& reply = AuthManager::ReadTokenReply (QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size)));
	if ((reply.Outcome_ == Outcome::Token) == reply.Token_.isEmpty ())
		Velnor::Fuzz::Fail ("a token without the token outcome, or none with it");
	if (reply.Outcome_ == Outcome::Unparsable && reply.ParseError_.isEmpty ())
		Velnor::Fuzz::Fail ("unparsable without a reason");
	return 0;
}
