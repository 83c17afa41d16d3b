/*
 * Keeps an author's name and fetches the avatar asynchronously: DownloadAvatar checks the address
 * and starts the request, and avatarDownloaded stores the picture and emits userAvatarReady. Until
 * then GetAvatar returns a null pixmap.
 */
#include "twitteruser.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtDebug>
#include "core.h"

namespace Velnor::Tolvek::Kestrun
{
	namespace
	{
		QNetworkAccessManager* GetNAM ()
		{
			const auto& proxy = Core::Instance ().GetProxy ();
			return proxy ? proxy->GetNetworkAccessManager () : nullptr;
		}
	}

	TwitterUser::TwitterUser (QObject *parent)
	: QObject { parent }
	, NAM_ { GetNAM () }
	{
	}

	TwitterUser::TwitterUser (const QString& username, QObject *parent)
	: QObject { parent }
	, Username_ { username }
	, NAM_ { GetNAM () }
	{
	}

	void TwitterUser::SetUsername (const QString& username)
	{
		Username_ = username;
	}

	QString TwitterUser::GetUsername () const
	{
		return Username_;
	}

	QPixmap TwitterUser::GetAvatar () const
	{
		return Avatar_;
	}

	bool TwitterUser::IsFetchableAvatar (const QUrl& url)
	{
		// QUrl lowercases the scheme, so HTTPS passes too, while file and data addresses or one
		// without a host are refused.
		const auto& scheme = url.scheme ();
		return url.isValid () && !url.host ().isEmpty () &&
				(scheme == "http" || scheme == "https");
	}

	void TwitterUser::DownloadAvatar (const QString& path)
	{
		if (path.isEmpty ())
			return;

		const QUrl url { path, QUrl::TolerantMode };
		if (!IsFetchableAvatar (url))
		{
			qWarning () << Q_FUNC_INFO
					<< "not fetching an avatar of scheme"
					<< url.scheme ();
			return;
		}
		if (!NAM_)
		{
			qWarning () << Q_FUNC_INFO << "no network access manager";
			return;
		}

		const auto reply = NAM_->get (QNetworkRequest { url });
		connect (reply,
				&QNetworkReply::finished,
				this,
				&TwitterUser::avatarDownloaded);
	}

	void TwitterUser::avatarDownloaded ()
	{
		// sender() is meaningful only when a signal invoked the slot; a direct call gets null and
		// returns.
		const auto reply = qobject_cast<QNetworkReply*> (sender ());
		if (!reply)
			return;
		// Scheduled before the checks, so every later return still frees the reply.
		reply->deleteLater ();

		if (reply->error () != QNetworkReply::NoError)
		{
			qWarning () << Q_FUNC_INFO
					<< "Avatar downloading problem: "
					<< reply->error ();
			// The previous avatar, if there was one, stays in place.
			return;
		}

		const auto& data = reply->readAll ();
		if (data.isNull ())
			return;
		Avatar_.loadFromData (data);
		emit userAvatarReady ();
	}
}
