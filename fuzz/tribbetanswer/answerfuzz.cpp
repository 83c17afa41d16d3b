// The file host's Location answer: the address of the uploaded file is the text without its
// last 8 characters; 8 or fewer give no address.
#include <cstdint>
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <plugins/tribbet/formupload.h>
#include "../fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto& location = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto& url = Velnor::Tribbet::GetUploadedFileUrl (location);

	const auto& text = QString::fromUtf8 (location);
	if (text.size () <= 8)
		VELNOR_FUZZ_CHECK (url.isEmpty ());
	else
		VELNOR_FUZZ_CHECK (url == QUrl (text.left (text.size () - 8), QUrl::TolerantMode));

	// What a caller does with it.
	const auto& shown = url.toString ();
	const auto& encoded = url.toEncoded ();
	VELNOR_FUZZ_CHECK (url.isEmpty () == shown.isEmpty () || !url.isValid ());
	Q_UNUSED (encoded);
	return 0;
}
