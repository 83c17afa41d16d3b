// The header writer of the uploaded file's form part: for any file name the part has
// exactly its Content-Disposition and Content-Type lines, and the quoted file name holds
// no bare quote, backslash, CR or LF. The input is the name: UTF-8, or after a first 0x01 byte UTF-16.
#include <cstdint>
#include <QByteArray>
#include <QString>
#include <plugins/tribbet/formupload.h>
#include "../fuzzsupport.h"

using namespace Velnor::Tribbet;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	const auto& bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));
	const auto& name = !bytes.isEmpty () && bytes.at (0) == '\x01' ?
			QString::fromUtf16 (reinterpret_cast<const char16_t*> (bytes.constData () + 1), (bytes.size () - 1) / 2) :
			QString::fromUtf8 (bytes);

	const auto& headers = MakeFilePartHeaders (name, "application/octet-stream");
	VELNOR_FUZZ_CHECK (headers.size () == 2);

	// As the part writes them: "name: value" and CRLF each.
	QByteArray block;
	for (const auto& header : headers)
		block += header.first + ": " + header.second + "\r\n";

	int lines = 0;
	for (const auto& line : block.split ('\n'))
	{
		if (line.isEmpty ())
			continue;
		++lines;
		VELNOR_FUZZ_CHECK (line.endsWith ('\r'));
		VELNOR_FUZZ_CHECK (line.count ('\r') == 1);
	}
	VELNOR_FUZZ_CHECK (lines == 2);
	VELNOR_FUZZ_CHECK (block.startsWith ("Content-Disposition: form-data; name=\"file\"; filename=\""));

	const auto& disposition = headers.at (0).second;
	const QByteArray prefix { "form-data; name=\"file\"; filename=\"" };
	VELNOR_FUZZ_CHECK (disposition.startsWith (prefix) && disposition.endsWith ('"'));
	const auto& quoted = disposition.mid (prefix.size (), disposition.size () - prefix.size () - 1);
	VELNOR_FUZZ_CHECK (!quoted.contains ('"') && !quoted.contains ('\\') &&
			!quoted.contains ('\r') && !quoted.contains ('\n'));
	VELNOR_FUZZ_CHECK (quoted == EscapeFormFilename (name));
	VELNOR_FUZZ_CHECK (headers.at (1) == qMakePair (QByteArray { "Content-Type" }, QByteArray { "application/octet-stream" }));

	// Only the four characters change.
	auto unescaped = quoted;
	if (!name.toUtf8 ().contains ('%'))
	{
		unescaped.replace ("%22", "\"").replace ("%5C", "\\").replace ("%0D", "\r").replace ("%0A", "\n");
		VELNOR_FUZZ_CHECK (unescaped == name.toUtf8 ());
	}
	return 0;
}
