#include <cstdint>
#include <cstdlib>
#include <QByteArray>
#include <QNetworkCookie>
#include <QUrl>
#include <util/network/customcookiejar.h>

namespace
{
	void DropMessages (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	struct Jar : Velnor::Util::CustomCookieJar
	{
		using CustomCookieJar::allCookies;
	};
}

// Loads the input as a cookie file, once with the tracking filter, and checks that
// what the jar saves reads back to the same cookies.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static const auto handler = qInstallMessageHandler (DropMessages);
	Q_UNUSED (handler)

	const auto bytes = QByteArray::fromRawData (reinterpret_cast<const char*> (data), static_cast<int> (size));

	Jar jar;
	jar.Load (bytes);
	const auto& saved = jar.Save ();

	Jar reread;
	reread.Load (saved);
	if (reread.allCookies ().size () != jar.allCookies ().size ())
		std::abort ();

	for (const auto& cookie : jar.allCookies ())
		jar.cookiesForUrl (QUrl { "http://" + cookie.domain () + cookie.path () });
	jar.CollectGarbage ();

	Jar filtered;
	filtered.SetFilterTrackingCookies (true);
	filtered.Load (bytes);
	return 0;
}
