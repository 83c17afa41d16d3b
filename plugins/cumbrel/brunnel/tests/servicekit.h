#pragma once

#include <QNetworkAccessManager>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/recordingnotificationconsumer.h>
#include <tests/support/dropbox/loopbackdropboxservice.h>
#include "brunneltestkit.h"
#include "../drivemanager.h"

namespace Velnor::Cumbrel::Brunnel::Test
{
	/** A network access manager that counts the requests it makes, as they are made. */
	class CountingNam : public QNetworkAccessManager
	{
	public:
		QList<QUrl> Created_;
	protected:
		QNetworkReply* createRequest (Operation op, const QNetworkRequest& request, QIODevice *data) override
		{
			Created_ << request.url ();
			return QNetworkAccessManager::createRequest (op, request, data);
		}
	};

	/** The plug-in against the loopback Dropbox, notifications going to a recording consumer. */
	struct ServiceWorld
	{
		TestSupport::LoopbackDropboxService Service_;
		TestSupport::RecordingNotificationConsumer Notifications_;
		CountingNam Nam_;
		PluginWorld World_;

		/** Starts the service and the plug-in, with the stored records. */
		bool Start (const QList<QByteArray>& records = {}, const QString& contentHost = {})
		{
			TestSupport::LoopbackHttpServer::TrustTestCertificate ();
			if (!Service_.Start ())
				return false;

			const auto settings = OpenPluginSettings ();
			settings->setValue ("ClientID", TestSupport::LoopbackDropboxService::ClientId);
			settings->setValue ("ClientSecret", TestSupport::LoopbackDropboxService::ClientSecret);
			for (const auto& key : { "WebHost", "ApiHost", "ContentHost", "PublicHost" })
				settings->setValue (key, Service_.GetBaseUrl ());
			if (!contentHost.isEmpty ())
				settings->setValue ("ContentHost", contentHost);
			settings->sync ();

			WriteRecords (records);
			World_.Proxy_->GetFakePluginsManager ()->AddPlugin (&Notifications_);
			World_.Proxy_->SetNetworkAccessManager (&Nam_);
			World_.Start ();
			World_.Proxy_->GetFakeEntityManager ()->Dispatch_ = true;
			return true;
		}

		~ServiceWorld ()
		{
			World_.Plugin_.reset ();
			OpenAccountsStore ()->clear ();
		}

		/** The stored account of that name, its token known to the service. */
		static QByteArray TokenRecord (const QString& name, const QString& uid = "42")
		{
			return Record (name, true, uid);
		}

		Account* Login (const QString& name, const QByteArray& token = "T")
		{
			const auto account = World_.Find (name);
			if (!account)
				return nullptr;
			Service_.AcceptToken (token);
			account->SetAccessToken (QString::fromUtf8 (token));
			return account;
		}

		const QList<TestSupport::LoopbackDropboxService::Call>& Calls () const
		{
			return Service_.GetCalls ();
		}
	};
}
