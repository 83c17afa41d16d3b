/*
 * Declares the root object of the plug-in, which the host loads through Qt's plug-in system and
 * drives as a scrobbler and an owner of settings. Init and then SecondInit come before other use;
 * after that a played track passes from the player's calls to the sessions of the accounts. The
 * accounts and the sessions have a manager each, which the two getters hand out.
 */
#pragma once

#include <memory>
#include <QObject>
#include <interfaces/ihavesettings.h>
#include <interfaces/iinfo.h>
#include <interfaces/media/iaudioscrobbler.h>
#include "sessionconfig.h"

namespace Velnor::Util
{
	class ICredentialStore;
}

namespace Velnor::Tollamer
{
	class AccountsManager;
	class AuthManager;
	class PasswordKeeper;
	class ServiceCatalogue;
	class XmlSettingsManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IHaveSettings
				 , public Media::IAudioScrobbler
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Tollamer")
		Q_INTERFACES (Velnor::IInfo Velnor::IHaveSettings Velnor::Media::IAudioScrobbler)

		const std::shared_ptr<Util::ICredentialStore> Credentials_;
		/* Members are destroyed from last to first, so the share in the credential store above is
		   held until these are gone. */
		std::unique_ptr<XmlSettingsManager> Settings_;
		std::unique_ptr<ServiceCatalogue> Catalogue_;
		XmlSettingsDialog_ptr XmlSettingsDialog_;
		/* These three are plain pointers, null at first: destroying the members does not delete
		   their objects. */
		AccountsManager *AccountsManager_ = nullptr;
		PasswordKeeper *PasswordKeeper_ = nullptr;
		AuthManager *AuthManager_ = nullptr;
	public:
		/** The setting of the service's handshake address (not on the page). */
		static const QString HandshakeUrlKey;

		/** Passwords go to the desktop's keyring. */
		Plugin ();
		explicit Plugin (std::shared_ptr<Util::ICredentialStore> credentials);
		/* Must be defined where the types held by unique_ptr are complete, as they are only
		   forward-declared here. */
		~Plugin () override;

		/** Init with the sessions' clock and waits; Init uses the defaults. */
		void Init (ICoreProxy_ptr proxy, const SessionConfig& config);

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		QString GetServiceName () const override;
		void NowPlaying (const Media::TrackInfo& track) override;
		void PlaybackStopped () override;
		void LoveCurrentTrack () override;
		void BanCurrentTrack () override;

		AccountsManager* GetAccountsManager () const;
		AuthManager* GetAuthManager () const;
	signals:
		void gotEntity (const Velnor::Entity&);
		void delegateEntity (const Velnor::Entity&, int*, QObject**);
	};
}
