#pragma once

#include <QList>
#include <QNetworkCookieJar>
#include <QRegExp>
#include "networkconfig.h"

namespace Velnor::Util
{
	/** A cookie jar with an on/off switch, an exact-domain rule, a filter of
	 * tracking cookies, white and black lists of domains and a plain-text form
	 * of its persistent cookies.
	 */
	class UTIL_NETWORK_API CustomCookieJar : public QNetworkCookieJar
	{
		Q_OBJECT

		bool FilterTrackingCookies_ = false;
		bool Enabled_ = true;
		bool MatchDomainExactly_ = false;
		QList<QRegExp> WL_;
		QList<QRegExp> BL_;
	public:
		explicit CustomCookieJar (QObject *parent = nullptr);

		void SetFilterTrackingCookies (bool filter);
		void SetEnabled (bool enabled);
		void SetExactDomainMatch (bool enabled);
		void SetWhitelist (const QList<QRegExp>& list);
		void SetBlacklist (const QList<QRegExp>& list);

		/** The persistent cookies, one Set-Cookie line each.
		 */
		QByteArray Save () const;

		/** Replaces the content with the unexpired cookies of a Save() text.
		 */
		void Load (const QByteArray& data);

		/** Drops expired and duplicate cookies.
		 */
		void CollectGarbage ();

		QList<QNetworkCookie> cookiesForUrl (const QUrl& url) const override;
		bool setCookiesFromUrl (const QList<QNetworkCookie>& cookies, const QUrl& url) override;
	};
}
