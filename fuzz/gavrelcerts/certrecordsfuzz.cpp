// Arbitrary bytes read as a "locals" or "blacklist" file: the reader never reads past
// the data, every certificate it gives is a real one, and what it gives survives
// being written and read again unchanged.
#include <QByteArray>
#include <plugins/gavrel/certfiles.h>
#include "../fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
	qInstallMessageHandler (Velnor::Fuzz::DropMessages);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	using namespace Velnor::Gavrel;

	const QByteArray bytes { reinterpret_cast<const char*> (data), static_cast<int> (size) };
	const auto& certs = ReadCertRecords (bytes);
	for (const auto& cert : certs)
		if (cert.isNull ())
			Velnor::Fuzz::Fail ("a null certificate from the records");

	const auto& written = WriteCertRecords (certs);
	if (ReadCertRecords (written) != certs)
		Velnor::Fuzz::Fail ("the certificates do not survive a round trip");
	if (certs.size () > bytes.size () / 4)
		Velnor::Fuzz::Fail ("more certificates than records can hold");
	return 0;
}
