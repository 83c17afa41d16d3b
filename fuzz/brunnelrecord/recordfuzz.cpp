// Reads a stored Dropbox account record from arbitrary bytes. What is read writes a
// record without the token that reads back to the same account and the same bytes.
#include <QCoreApplication>
#include <plugins/cumbrel/brunnel/account.h>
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
	using Velnor::Cumbrel::Brunnel::Account;

	QObject parent;
	const auto account = Account::Deserialize (QByteArray { reinterpret_cast<const char*> (data), static_cast<int> (size) }, &parent);
	if (!account)
		return 0;

	const auto& bytes = account->Serialize ();
	if (!bytes.endsWith (QByteArray::fromHex ("ffffffff")))
		Velnor::Fuzz::Fail ("a written record holds a token");
	const auto again = Account::Deserialize (bytes, &parent);
	if (!again || again->Serialize () != bytes ||
			again->AccountName () != account->AccountName () ||
			again->IsTrusted () != account->IsTrusted () ||
			again->GetUserID () != account->GetUserID () ||
			again->AccountId () != account->AccountId ())
		Velnor::Fuzz::Fail ("the record does not read back");
	return 0;
}
