/*
 * Sends the program's requests through a hook, and keeps cookies, cache and logins in step with
 * the settings. The constructor wires Qt's signals, applies the settings to the cookie jar, tries
 * to set up the cache and then loads the cookie file, which a timer and the destructor write back.
 * Each request passes through createRequest, where a hook may change or replace it. Login requests
 * from sites and proxies meet in DoCommonAuth, and SSL errors go to a handler object that manages
 * its own lifetime. The settings manager is held by reference and must outlive this object.
 */
#include "network/networkaccessmanager.h"
#include <util/util/signature.h>
#include <algorithm>
#include <stdexcept>
#include <QApplication>
#include <QAuthenticator>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <QtDebug>
#include <util/network/customcookiejar.h>
#include <util/network/customnetworkreply.h>
#include <util/network/networkdiskcache.h>
#include <util/xpc/defaulthookproxy.h>
#include <xsd/basesettingsmanager.h>
#include "network/authenticationdialog.h"
#include "network/credentialkey.h"
#include "network/sslerrorshandler.h"
#include "storage/storagebackend.h"

namespace Velnor
{
	NetworkAccessManager::NetworkAccessManager (Util::BaseSettingsManager& settings,
			const QString& cookiesPath,
			QObject *parent)
	: QNetworkAccessManager { parent }
	, Settings_ { settings }
	, CookiesPath_ { cookiesPath }
	, CookieSaveTimer_ { new QTimer { this } }
	, CookieJar_ { new Util::CustomCookieJar { this } }
	{
		// Two slots share the name handleAuthentication, so qOverload has to pick the one whose
		// parameters fit the signal.
		connect (this,
				&QNetworkAccessManager::authenticationRequired,
				this,
				qOverload<QNetworkReply*, QAuthenticator*> (&NetworkAccessManager::handleAuthentication));
		connect (this,
				&QNetworkAccessManager::proxyAuthenticationRequired,
				this,
				qOverload<const QNetworkProxy&, QAuthenticator*> (&NetworkAccessManager::handleAuthentication));
		connect (this,
				&QNetworkAccessManager::sslErrors,
				this,
				&NetworkAccessManager::handleSslErrors);

		setCookieJar (CookieJar_);
		// The manager keeps its jar: setCookieJar reparents it.
		CookieJar_->setParent (this);

		// Slots are named by strings here, so the compiler does not notice when one is renamed;
		// change the string together with the slot.
		Settings_.RegisterObject ("FilterTrackingCookies", this, "handleFilterTrackingCookies");
		Settings_.RegisterObject ("DeleteCookiesOnExit", this, "saveCookies");
		Settings_.RegisterObject ("EnableCookies", this, "setCookiesEnabled");
		Settings_.RegisterObject ("MatchDomainExactly", this, "setMatchDomainExactly");
		Settings_.RegisterObject ({ "CookiesWhitelist", "CookiesBlacklist" }, this, "setCookiesLists");

		// These direct calls put the current values into the jar, so its filters and lists are set
		// before the cookie file is loaded below.
		handleFilterTrackingCookies ();
		setCookiesEnabled ();
		setMatchDomainExactly ();
		setCookiesLists ();

		// If the cache cannot be constructed, Cache_ stays null and CacheSize is not registered.
		// That matters because handleCacheSize uses Cache_ without a null check.
		try
		{
			Cache_ = new Util::NetworkDiskCache { "core", this };
			setCache (Cache_);
			Settings_.RegisterObject ("CacheSize", this, "handleCacheSize");
			handleCacheSize ();
		}
		catch (const std::runtime_error& e)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< e.what ()
					<< "so continuing without cache";
		}

		// Before the first quit there are no cookies to read.
		QFile file { CookiesPath_ };
		if (file.open (QIODevice::ReadOnly))
			CookieJar_->Load (file.readAll ());
		else if (file.exists ())
			qWarning () << VELNOR_FUNC_INFO
					<< "could not open file"
					<< file.fileName ()
					<< file.errorString ();

		// The interval is in milliseconds: a save every ten seconds limits how many cookie changes
		// a crash can lose.
		CookieSaveTimer_->setInterval (10000);
		connect (CookieSaveTimer_,
				&QTimer::timeout,
				this,
				&NetworkAccessManager::saveCookies);
		CookieSaveTimer_->start ();
	}

	NetworkAccessManager::~NetworkAccessManager ()
	{
		// The jar is a child object, deleted later by the QObject base destructor, so it can still
		// be saved here.
		saveCookies ();
	}

	void NetworkAccessManager::SetStorageBackend (StorageBackend *backend)
	{
		// The backend is not owned: nothing here deletes it, so it must stay alive while it is
		// set. Null is accepted, as DoCommonAuth checks for it.
		Credentials_ = backend;
	}

	void NetworkAccessManager::ClearCookies ()
	{
		// This touches the jar alone; the cookie file follows at the next saveCookies.
		CookieJar_->Load ({});
	}

	Util::CustomCookieJar* NetworkAccessManager::GetCookieJar () const
	{
		return CookieJar_;
	}

	QNetworkReply* NetworkAccessManager::createRequest (Operation op,
			const QNetworkRequest& origRequest, QIODevice *outgoingData)
	{
		auto request = origRequest;

		const auto proxy = std::make_shared<Util::DefaultHookProxy> ();
		// The request travels inside the proxy, while the operation and the body device are passed
		// by address, so a hook can change all three. The addresses are those of this call's
		// parameters, so a hook must not keep them after it returns.
		proxy->SetValue ("request", QVariant::fromValue (request));
		emit hookNAMCreateRequest (proxy, this, &op, &outgoingData);

		if (proxy->IsCancelled ())
		{
			// A cancelling hook may supply its own reply. A request it stored in the proxy is not
			// read back on this path, so requestCreated reports the original one.
			auto reply = proxy->GetReturnValue ().value<QNetworkReply*> ();
			if (!reply)
			{
				// Callers always get a reply to wait for.
				const auto cancelled = new Util::CustomNetworkReply { request.url (), this };
				cancelled->SetError (QNetworkReply::OperationCanceledError, tr ("The request was cancelled."));
				cancelled->SetContent (QByteArray {});
				reply = cancelled;
			}
			emit requestCreated (op, request, reply);
			return reply;
		}

		const auto& hookRequest = proxy->GetValue ("request");
		if (hookRequest.isValid ())
			request = hookRequest.value<QNetworkRequest> ();

		// This runs after the hook, so with SetDNT on it overwrites a DNT header the hook has set.
		// With SetDNT off, the header is left as the request has it.
		if (Settings_.property ("SetDNT").toBool ())
			request.setRawHeader ("DNT", Settings_.property ("DNTValue").toBool () ? "1" : "0");

		const auto reply = QNetworkAccessManager::createRequest (op, request, outgoingData);
		emit requestCreated (op, request, reply);
		return reply;
	}

	void NetworkAccessManager::handleAuthentication (QNetworkReply *reply, QAuthenticator *authenticator)
	{
		// The URL is shortened to 300 pixels for display before it is escaped, since cutting
		// afterwards could split an HTML entity. The credential key below uses the full URL.
		const auto& url = QFontMetrics { QApplication::font () }
				.elidedText (reply->url ().toString (), Qt::ElideMiddle, 300);
		const auto& message = tr ("%1<br /><em>%2</em><br />requires authentication.")
				.arg (authenticator->realm ().toHtmlEscaped (), url.toHtmlEscaped ());
		DoCommonAuth (message, MakeSiteCredentialKey (reply->url (), authenticator->realm ()), authenticator);
	}

	void NetworkAccessManager::handleAuthentication (const QNetworkProxy& proxy, QAuthenticator *authenticator)
	{
		const auto& message = tr ("%1<br /><em>%2</em><br />requires authentication.")
				.arg (authenticator->realm ().toHtmlEscaped (), proxy.hostName ().toHtmlEscaped ());
		DoCommonAuth (message, MakeProxyCredentialKey (proxy, authenticator->realm ()), authenticator);
	}

	// Both kinds of login end here. Qt reads the authenticator as soon as the signal handler
	// returns, so the dialog has to run modally and the fields must be filled before this method
	// ends.
	void NetworkAccessManager::DoCommonAuth (const QString& message, const QString& key, QAuthenticator *authenticator)
	{
		auto login = authenticator->user ();
		auto password = authenticator->password ();
		// The store is asked only when the authenticator has no user yet, so a login already
		// present there takes precedence over a remembered one.
		if (login.isEmpty () && Credentials_)
			Credentials_->GetAuth (key, login, password);

		AuthenticationDialog dialog { message, login, password, QApplication::activeWindow () };
		// Cancelling leaves the authenticator unchanged, which tells Qt that no new credentials
		// were given.
		if (dialog.exec () != QDialog::Accepted)
			return;

		login = dialog.LoginText ();
		password = dialog.PasswordText ();
		authenticator->setUser (login);
		authenticator->setPassword (password);

		// The login is already in the authenticator, so a failed save costs only the remembering.
		// The error covers both a missing store and a store that refuses.
		if (dialog.IsSaveRequested () &&
				(!Credentials_ || !Credentials_->SetAuth (key, login, password)))
			emit error (tr ("Could not save the password: the credential store is not available."));
	}

	void NetworkAccessManager::handleSslErrors (QNetworkReply *reply, const QList<QSslError>& errors)
	{
		// The handler deletes itself, so the pointer is not kept. Its constructor waits for the
		// user, which lets it call ignoreSslErrors before this slot returns, as Qt requires.
		new SslErrorsHandler { reply, errors };
	}

	void NetworkAccessManager::saveCookies ()
	{
		const auto& dir = QFileInfo { CookiesPath_ }.absolutePath ();
		if (!QDir {}.mkpath (dir))
		{
			emit error (tr ("Could not create Core directory."));
			return;
		}

		// QSaveFile writes to a temporary file and replaces the old one in commit, so a failure on
		// the way keeps the previous cookies.
		QSaveFile file { CookiesPath_ };
		if (!file.open (QIODevice::WriteOnly))
		{
			emit error (tr ("Could not save cookies, error opening cookie file."));
			qWarning () << VELNOR_FUNC_INFO
					<< file.errorString ();
			return;
		}
		// Access is narrowed to the owner before the first cookie is written.
		file.setPermissions (QFileDevice::ReadOwner | QFileDevice::WriteOwner);

		// With DeleteCookiesOnExit on, every save writes an empty file, timed ones included, while
		// the jar keeps its cookies for the running session.
		const auto deleteOnExit = Settings_.property ("DeleteCookiesOnExit").toBool ();
		file.write (deleteOnExit ? QByteArray {} : CookieJar_->Save ());
		if (!file.commit ())
		{
			emit error (tr ("Could not save cookies, error writing cookie file."));
			qWarning () << VELNOR_FUNC_INFO
					<< file.errorString ();
		}
	}

	void NetworkAccessManager::handleFilterTrackingCookies ()
	{
		CookieJar_->SetFilterTrackingCookies (Settings_.property ("FilterTrackingCookies").toBool ());
	}

	void NetworkAccessManager::setCookiesEnabled ()
	{
		// Until the settings description gives a value, cookies are on; nothing is
		// stored here, so that the description's default applies.
		const auto& value = Settings_.property ("EnableCookies");
		CookieJar_->SetEnabled (!value.isValid () || value.toBool ());
	}

	void NetworkAccessManager::setMatchDomainExactly ()
	{
		CookieJar_->SetExactDomainMatch (Settings_.property ("MatchDomainExactly").toBool ());
	}

	void NetworkAccessManager::setCookiesLists ()
	{
		// Patterns become case-sensitive regular expressions in their given order. A setting
		// without a value yields an empty list.
		const auto toRegExps = [] (const QStringList& patterns)
		{
			QList<QRegExp> result;
			for (const auto& pattern : patterns)
				result << QRegExp { pattern, Qt::CaseSensitive };
			return result;
		};
		CookieJar_->SetWhitelist (toRegExps (Settings_.property ("CookiesWhitelist").toStringList ()));
		CookieJar_->SetBlacklist (toRegExps (Settings_.property ("CookiesBlacklist").toStringList ()));
	}

	void NetworkAccessManager::handleCacheSize ()
	{
		// Until the settings description gives its default, the cache keeps its own size.
		const auto& value = Settings_.property ("CacheSize");
		if (!value.isValid ())
			return;

		// Negative values count as 0. The product is computed in 64 bits: 4096 megabytes become
		// 4294967296 bytes, which would overflow a 32-bit int.
		const auto megabytes = std::max<qint64> (value.toLongLong (), 0);
		Cache_->setMaximumCacheSize (megabytes * 1048576);
	}
}
