// A resource text or host from arbitrary text (UTF-8; after a first byte 1, the resource of
// the text read as a URL) encoded as a settings key and decoded again: the key holds no
// slash or backslash, and decoding gives the text back. A key from elsewhere decodes too.
#include <cstdlib>
#include <QUrl>
#include <util/network/sslexceptionkeys.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	using namespace Velnor::Util;
	if (!size)
		return 0;

	auto text = QString::fromUtf8 (reinterpret_cast<const char*> (data) + 1, static_cast<int> (size - 1));
	if (data [0] == 1)
		text = GetSslExceptionResource (QUrl { text });

	const auto& key = EncodeSslExceptionKey (text);
	if (key.contains ('/') || key.contains ('\\'))
		std::abort ();
	if (DecodeSslExceptionKey (key) != text)
		std::abort ();

	// Any stored key decodes without growing.
	if (DecodeSslExceptionKey (text).size () > text.size ())
		std::abort ();
	return 0;
}
