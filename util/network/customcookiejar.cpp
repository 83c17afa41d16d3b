/*
 * Decides which cookies enter and leave a QNetworkCookieJar and turns the lasting ones into text
 * and back. Incoming cookies pass the domain and tracking rules first, then one of the two lists,
 * and what remains goes to the base class, which does the storing. The switches act on later calls
 * only; cookies already stored stay until Load or CollectGarbage replaces the content.
 */
#include "customcookiejar.h"
#include <util/util/signature.h>
#include <QDateTime>
#include <QNetworkCookie>
#include <QtDebug>

namespace Velnor::Util
{
	namespace
	{
		bool IsTracking (const QNetworkCookie& cookie)
		{
			return cookie.name ().startsWith ("__utm");
		}

		bool MatchesList (const QList<QRegExp>& list, const QString& domain)
		{
			for (const auto& rx : list)
				if (rx.pattern () == domain || rx.exactMatch (domain))
					return true;
			return false;
		}

		bool MatchDomain (QString host, QString domain)
		{
			if (host.startsWith ('.'))
				host.remove (0, 1);
			if (domain.startsWith ('.'))
				domain.remove (0, 1);

			if (host == domain)
				return true;

			// The domain must begin right after a dot. For example.org, the host a.example.org
			// matches (position 2, dot before it), while myexample.org does not (y before it).
			const auto pos = host.indexOf (domain);
			return pos > 0 && host.at (pos - 1) == '.';
		}

		QList<QNetworkCookie> RemoveDuplicates (const QList<QNetworkCookie>& cookies)
		{
			QList<QNetworkCookie> result;
			result.reserve (cookies.size ());
			for (const auto& cookie : cookies)
				if (!result.contains (cookie))
					result << cookie;
			return result;
		}
	}

	CustomCookieJar::CustomCookieJar (QObject *parent)
	: QNetworkCookieJar { parent }
	{
	}

	void CustomCookieJar::SetFilterTrackingCookies (bool filter)
	{
		FilterTrackingCookies_ = filter;
	}

	void CustomCookieJar::SetEnabled (bool enabled)
	{
		Enabled_ = enabled;
	}

	void CustomCookieJar::SetExactDomainMatch (bool enabled)
	{
		MatchDomainExactly_ = enabled;
	}

	void CustomCookieJar::SetWhitelist (const QList<QRegExp>& list)
	{
		WL_ = list;
	}

	void CustomCookieJar::SetBlacklist (const QList<QRegExp>& list)
	{
		BL_ = list;
	}

	QByteArray CustomCookieJar::Save () const
	{
		QByteArray result;
		for (const auto& cookie : allCookies ())
			if (!cookie.isSessionCookie ())
			{
				result += cookie.toRawForm ();
				result += '\n';
			}
		return result;
	}

	void CustomCookieJar::Load (const QByteArray& data)
	{
		QList<QNetworkCookie> parsed;
		for (const auto& line : data.split ('\n'))
			parsed += QNetworkCookie::parseCookies (line);

		const auto& now = QDateTime::currentDateTime ();
		QList<QNetworkCookie> retained;
		for (const auto& cookie : parsed)
		{
			// The filter applies here too, so it has to be set before loading.
			if (FilterTrackingCookies_ && IsTracking (cookie))
				continue;
			// A cookie without expiration date (invalid date) counts as expired.
			if (!cookie.expirationDate ().isValid () || cookie.expirationDate () < now)
				continue;
			retained << cookie;
		}
		setAllCookies (retained);
	}

	void CustomCookieJar::CollectGarbage ()
	{
		const auto& now = QDateTime::currentDateTime ();
		const auto& cookies = allCookies ();
		QList<QNetworkCookie> kept;
		for (const auto& cookie : cookies)
		{
			// Session cookies are exempt from the date test, since they carry no date to compare.
			if (!cookie.isSessionCookie () && cookie.expirationDate () < now)
				continue;
			if (kept.contains (cookie))
				continue;
			kept << cookie;
		}
		qDebug () << VELNOR_FUNC_INFO << cookies.size () << kept.size ();
		setAllCookies (kept);
	}

	QList<QNetworkCookie> CustomCookieJar::cookiesForUrl (const QUrl& url) const
	{
		// Switching the jar off hides the stored cookies without deleting them.
		if (!Enabled_)
			return {};
		return RemoveDuplicates (QNetworkCookieJar::cookiesForUrl (url));
	}

	bool CustomCookieJar::setCookiesFromUrl (const QList<QNetworkCookie>& cookies, const QUrl& url)
	{
		if (!Enabled_)
			return false;

		const auto& host = url.host (QUrl::FullyDecoded);

		QList<QNetworkCookie> accepted;
		for (const auto& cookie : cookies)
		{
			// A cookie without a domain is checked against the host but stored
			// without one, so that the base jar keeps it host-only.
			const auto& domain = cookie.domain ().isEmpty () ? host : cookie.domain ();

			bool rejected = false;
			if (MatchDomainExactly_ && !MatchDomain (host, domain))
				rejected = true;
			else if (FilterTrackingCookies_ && IsTracking (cookie))
				rejected = true;

			// Each list serves one outcome: the blacklist can only refuse a cookie that passed the
			// rules, the whitelist only rescue one that failed them. A rejected cookie on both
			// lists is therefore accepted.
			if (!rejected)
			{
				if (!MatchesList (BL_, domain))
					accepted << cookie;
			}
			else if (MatchesList (WL_, domain))
				accepted << cookie;
		}

		return QNetworkCookieJar::setCookiesFromUrl (accepted, url);
	}
}
