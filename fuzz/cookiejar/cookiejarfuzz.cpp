// The cookies a site sets, through the jar's exact-domain rule, tracking filter and lists.
// The first byte holds the switches, the second picks the lists; the first line is the
// host of the page, every further line a Set-Cookie header. Every cookie the jar keeps
// must satisfy the rules, checked against a small model of them.
#include <cstdint>
#include <cstdlib>
#include <QList>
#include <QNetworkCookie>
#include <QRegExp>
#include <QUrl>
#include <util/network/customcookiejar.h>

namespace
{
	void Quiet (QtMsgType, const QMessageLogContext&, const QString&)
	{
	}

	struct Jar : Velnor::Util::CustomCookieJar
	{
		using CustomCookieJar::allCookies;
	};

	// The lists are the user's, not the site's: a few fixed patterns.
	const QStringList Patterns { "example.com", ".example.com", ".*\\.example\\.com", "a.b", ".*tracker.*" };

	QList<QRegExp> PickList (uchar bits)
	{
		QList<QRegExp> result;
		for (int i = 0; i < Patterns.size (); ++i)
			if (bits & (1 << i))
				result << QRegExp { Patterns.at (i), Qt::CaseSensitive };
		return result;
	}

	bool InList (const QList<QRegExp>& list, const QString& domain)
	{
		for (const auto& rx : list)
			if (rx.pattern () == domain || rx.exactMatch (domain))
				return true;
		return false;
	}

	QString WithoutDot (const QString& name)
	{
		return name.startsWith ('.') ? name.mid (1) : name;
	}

	// The exact-domain rule: the cookie's domain is the host or a parent domain of it.
	bool DomainMatches (const QString& host, const QString& domain)
	{
		const auto& h = WithoutDot (host);
		const auto& d = WithoutDot (domain);
		return !d.isEmpty () && (h == d || h.endsWith ('.' + d));
	}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	static const auto handler = qInstallMessageHandler (Quiet);
	Q_UNUSED (handler)
	if (size < 2)
		return 0;

	const bool enabled = !(data [0] & 0x1);
	const bool exact = data [0] & 0x2;
	const bool tracking = data [0] & 0x4;
	const auto& whitelist = PickList (data [1] & 0x1f);
	const auto& blacklist = PickList (data [1] >> 3);

	const auto& lines = QByteArray::fromRawData (reinterpret_cast<const char*> (data) + 2,
			static_cast<int> (size - 2)).split ('\n');
	const QUrl url { "http://" + QString::fromUtf8 (lines.first ()) + "/path/page" };
	if (!url.isValid () || url.host ().isEmpty ())
		return 0;
	const auto& host = url.host (QUrl::FullyDecoded);

	QList<QNetworkCookie> cookies;
	for (int i = 1; i < lines.size () && cookies.size () < 64; ++i)
		cookies += QNetworkCookie::parseCookies (lines.at (i));

	Jar jar;
	jar.SetEnabled (enabled);
	jar.SetExactDomainMatch (exact);
	jar.SetFilterTrackingCookies (tracking);
	jar.SetWhitelist (whitelist);
	jar.SetBlacklist (blacklist);
	jar.setCookiesFromUrl (cookies, url);

	const auto& kept = jar.allCookies ();
	if (!enabled && !kept.isEmpty ())
		std::abort ();
	for (const auto& cookie : kept)
	{
		const auto& domain = cookie.domain ();
		// A cookie the rules reject is kept only when its domain is white-listed; one they
		// let through is dropped when its domain is black-listed.
		const bool rejected = (exact && !DomainMatches (host, domain)) ||
				(tracking && cookie.name ().startsWith ("__utm"));
		if (rejected ? !InList (whitelist, domain) && !InList (whitelist, WithoutDot (domain)) :
				InList (blacklist, domain) && InList (blacklist, WithoutDot (domain)))
			std::abort ();
		// Whatever the lists say, a site never sets a cookie for a domain it is not in.
		if (!DomainMatches (host, domain))
			std::abort ();
	}
	jar.cookiesForUrl (url);
	return 0;
}
