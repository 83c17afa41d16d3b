#pragma once

#include <memory>
#include <QObject>
#include <QPixmap>
#include <QString>

class QNetworkAccessManager;

namespace Velnor::Tolvek::Kestrun
{
	/** The author of a status: the screen name and the avatar.
	 */
	class TwitterUser : public QObject
	{
		Q_OBJECT

		QString Username_;
		QNetworkAccessManager *NAM_;
		QPixmap Avatar_;
	public:
		explicit TwitterUser (QObject *parent = nullptr);
		explicit TwitterUser (const QString& username, QObject *parent = nullptr);

		void SetUsername (const QString& username);
		QString GetUsername () const;
		QPixmap GetAvatar () const;

		/** Fetches the avatar; only http and https addresses are fetched.
		 */
		void DownloadAvatar (const QString& path);

		/** Whether an avatar address may be fetched.
		 */
		static bool IsFetchableAvatar (const QUrl& url);
	public slots:
		void avatarDownloaded ();
	signals:
		void userAvatarReady ();
	};

	using TwitterUser_ptr = std::shared_ptr<TwitterUser>;
}
