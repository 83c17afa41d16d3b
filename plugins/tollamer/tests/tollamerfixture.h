/*
 * Sets up a complete environment in which sessions talk to a scrobbler service on the local
 * machine, with in-memory storage and credentials. A test makes a Harness, registers logins with
 * AddUser, gets a session from MakeSession and then looks at the recorded requests and
 * notifications. Sessions and service read one clock, which a test moves by hand. Password prompts
 * are answered through AnswerPrompt.
 */
#pragma once

#include <QApplication>
#include <QInputDialog>
#include <QNetworkAccessManager>
#include <QtTest>
#include <interfaces/priority.h>
#include <plugins/tollamer/passwordkeeper.h>
#include <plugins/tollamer/servicecatalogue.h>
#include <plugins/tollamer/sessionconfig.h>
#include <plugins/tollamer/singleaccauth.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/memorystorageplugin.h>
#include <tests/support/core/recordingnotificationconsumer.h>
#include <tests/support/memorycredentialstore.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/scrobbler/loopbackscrobblerservice.h>
#include <util/util/settingsstorefile.h>
#include <xsd/namedsettingsmanager.h>

Q_DECLARE_METATYPE (Velnor::TestSupport::LoopbackScrobblerService::Answer)

namespace Velnor::Tollamer::Test
{
	inline std::unique_ptr<QSettings> OpenStore ()
	{
		/* The same store that OpenQueueGroup opens, as long as the application's organization name
		   is the one used here; the Harness sets it. */
		return Util::OpenSettingsStore ("Morvane", Util::NamedSettingsManager::GetStoreName ("Tollamer"));
	}

	/* AddUser writes a password under this key, which holds the key of the default service as well
	   as the login. */
	inline QString PasswordKey (const QString& login)
	{
		return "org.Velnor.Tollamer/" + ServiceCatalogue::DefaultKey + "/" + login;
	}

	/** Records the requests it is asked for, at once. */
	class RecordingNam : public QNetworkAccessManager
	{
	public:
		QList<QUrl> Requests_;
	protected:
		QNetworkReply* createRequest (Operation op, const QNetworkRequest& request, QIODevice *data) override
		{
			/* Noted before the request is passed on, so one that fails later is counted too. The
			   operation and the body are not kept. */
			Requests_ << request.url ();
			return QNetworkAccessManager::createRequest (op, request, data);
		}
	};

	/** A core with a persistent-storage plug-in, a notification consumer and a network access
	 * manager, a credential store for the passwords, and the loopback service as the one known
	 * service; the sessions' clock is Clock_.
	 */
	struct Harness
	{
		std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_ = TestSupport::FakeCoreProxy::Make ();
		TestSupport::MemoryStoragePlugin Storage_;
		const std::shared_ptr<TestSupport::MemoryCredentialStore> Credentials_ =
				std::make_shared<TestSupport::MemoryCredentialStore> ();
		std::unique_ptr<PasswordKeeper> Keeper_;
		TestSupport::RecordingNotificationConsumer Consumer_;
		RecordingNam Nam_;
		TestSupport::LoopbackScrobblerService Service_;
		std::unique_ptr<ServiceCatalogue> Catalogue_;
		/* Stands still until a test changes it, so waiting times can be crossed without waiting. */
		QDateTime Clock_ = QDateTime::fromSecsSinceEpoch (1'800'000'000);
		SessionConfig Config_;

		Harness ()
		{
			/* The organization name must be set before plug-in code opens its store, since
			   OpenQueueGroup asks the application for it. */
			QCoreApplication::setOrganizationName ("Morvane");
			QCoreApplication::setApplicationName ("Velnor");
			/* Settings outlive a harness, so a queue left by an earlier test would otherwise be
			   read by the next one. */
			OpenStore ()->clear ();
			Proxy_->GetFakePluginsManager ()->AddPlugin (&Storage_);
			Proxy_->GetFakePluginsManager ()->AddPlugin (&Consumer_);
			Proxy_->SetNetworkAccessManager (&Nam_);
			/* Has to come before the catalogue is made, which takes its address from the service.
			   No test can go on without it, so the process ends. */
			if (!Service_.Start ())
				qFatal ("no loopback service");
			Catalogue_ = std::make_unique<ServiceCatalogue> (ServiceCatalogue::DefaultKey, Service_.GetHandshakeUrl ());
			/* Both functions read Clock_ at each call, so moving it once shifts the sessions and
			   the service together. */
			Config_.Now_ = [this] { return Clock_; };
			Service_.SetClock ([this] { return Clock_.toSecsSinceEpoch (); });
			Keeper_ = std::make_unique<PasswordKeeper> (Credentials_, Proxy_);
		}

		~Harness ()
		{
			/* Runs before the members are destroyed, so the recorded entities are let go while the
			   rest of the harness still exists. */
			Consumer_.Clear ();
		}

		/* With stored false only the service knows the password, and the credential store has
		   nothing for the login. */
		void AddUser (const QString& login, const QString& password, bool stored = true)
		{
			Service_.SetPassword (login, password);
			if (stored)
				Credentials_->Write (PasswordKey (login), password);
		}

		/* Compares the path alone: requests for "/a?x=1" and "/a?x=2" both count for "/a". */
		int CountRequests (const QString& path) const
		{
			return std::count_if (Nam_.Requests_.begin (), Nam_.Requests_.end (),
					[&path] (const QUrl& url) { return url.path () == path; });
		}

		std::unique_ptr<SingleAccAuth> MakeSession (const QString& login)
		{
			return std::make_unique<SingleAccAuth> (Service_.GetHandshakeUrl (), login, Proxy_, *Catalogue_, Config_, *Keeper_);
		}

		/* A wrong sender or a priority below warning adds an entry of its own before the text, so
		   a comparison with the expected texts fails: a bad "x" gives "unexpected", "x". */
		QStringList Notifications () const
		{
			QStringList result;
			for (const auto& entity : Consumer_.Entities_)
			{
				if (entity.Payload_.toString () != "Tollamer" ||
						entity.Additional_ ["Priority"].toInt () < PriorityWarning)
					result << "unexpected";
				result << entity.Additional_ ["Text"].toString ();
			}
			return result;
		}
	};

	inline Media::TrackInfo Track (const QString& title, int length = 200, const QString& artist = "Artist")
	{
		Media::TrackInfo info;
		info.Artist_ = artist;
		info.Album_ = "Album";
		info.Title_ = title;
		info.Length_ = length;
		return info;
	}

	/** The password prompt shown, or null. */
	inline QWidget* FindPrompt ()
	{
		return TestSupport::FindShownTopLevel<QInputDialog> ();
	}

	/** Answers the next password prompt with the text, or cancels it for a null text. */
	inline QPointer<QTimer> AnswerPrompt (const QString& text, QString *label = nullptr)
	{
		return TestSupport::AnswerNextShown (&FindPrompt, [text, label] (QWidget *prompt)
				{
					const auto dialog = qobject_cast<QInputDialog*> (prompt);
					if (label)
						*label = dialog->labelText ();
					if (text.isNull ())
						dialog->reject ();
					else
					{
						dialog->setTextValue (text);
						dialog->accept ();
					}
				});
	}
}
