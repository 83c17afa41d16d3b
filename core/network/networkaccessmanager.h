#pragma once

#include <QNetworkAccessManager>
#include <interfaces/core/ihookproxy.h>

class QTimer;
class QAuthenticator;

namespace Velnor
{
	namespace Util
	{
		class BaseSettingsManager;
		class CustomCookieJar;
		class NetworkDiskCache;
	}

	class StorageBackend;

	/** The core's network access manager: cookies kept in a file, a disk cache,
	 * the request-creation hook, the Do-Not-Track header, logins for sites and
	 * proxies and SSL-error decisions.
	 */
	class NetworkAccessManager : public QNetworkAccessManager
	{
		Q_OBJECT

		Util::BaseSettingsManager& Settings_;
		const QString CookiesPath_;
		QTimer * const CookieSaveTimer_;
		Util::CustomCookieJar * const CookieJar_;
		Util::NetworkDiskCache *Cache_ = nullptr;
		StorageBackend *Credentials_ = nullptr;
	public:
		/** Reads the settings from the manager and the cookies from the file.
		 */
		NetworkAccessManager (Util::BaseSettingsManager& settings,
				const QString& cookiesPath,
				QObject *parent = nullptr);
		~NetworkAccessManager () override;

		/** The store that remembers logins; none means nothing is remembered.
		 */
		void SetStorageBackend (StorageBackend *backend);

		/** Drops every cookie of the jar.
		 */
		void ClearCookies ();

		Util::CustomCookieJar* GetCookieJar () const;
	protected:
		QNetworkReply* createRequest (Operation op, const QNetworkRequest& request, QIODevice *outgoingData) override;
	public slots:
		void handleAuthentication (QNetworkReply *reply, QAuthenticator *authenticator);
		void handleAuthentication (const QNetworkProxy& proxy, QAuthenticator *authenticator);
		void handleSslErrors (QNetworkReply *reply, const QList<QSslError>& errors);
		void saveCookies ();
		void handleFilterTrackingCookies ();
		void setCookiesEnabled ();
		void setMatchDomainExactly ();
		void setCookiesLists ();
		void handleCacheSize ();
	private:
		void DoCommonAuth (const QString& message, const QString& key, QAuthenticator *authenticator);
	signals:
		void requestCreated (QNetworkAccessManager::Operation op, const QNetworkRequest& request, QNetworkReply *reply);
		void error (const QString& text);
		void acceptableLanguagesChanged ();

		void hookNAMCreateRequest (Velnor::IHookProxy_ptr proxy,
				QNetworkAccessManager *manager,
				QNetworkAccessManager::Operation *op,
				QIODevice **dev);
	};
}
