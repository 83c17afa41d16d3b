/*
 * Runs FixEncoding on arbitrary Latin-1 text with one of two regions and checks that text is
 * neither invented nor lost: empty stays empty, non-empty stays non-empty, and question marks do
 * not increase.
 */
#include <cstdint>
#include <QByteArray>
#include <QString>
#include <plugins/sornel/pravel/gstutil.h>
#include "../fuzzsupport.h"

using namespace Velnor::SORNEL;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
	qInstallMessageHandler (&Velnor::Fuzz::DropMessages);
	return 0;
}

// The input's first byte picks the region; the rest is a tag text as read in Latin-1.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	// Without this, data [0] would be read from nothing and size - 1 would wrap.
	if (!size)
		return 0;
	const QString region = data [0] % 2 ? "ru" : "";
	const auto& text = QString::fromLatin1 (reinterpret_cast<const char*> (data + 1), static_cast<int> (size - 1));
	const auto& fixed = GstUtil::FixEncoding (text, region);

	if (text.isEmpty () && fixed != text)
		Velnor::Fuzz::Fail ("an empty text changed");
	if (fixed.isEmpty () && !text.isEmpty ())
		Velnor::Fuzz::Fail ("a text was lost");
	if (fixed.count ('?') > text.count ('?'))
		Velnor::Fuzz::Fail ("more question marks than the input");
	return 0;
}
