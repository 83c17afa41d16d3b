/*
 * Builds the scrobbler's parts, wires them together and forwards the player's calls to them. Init
 * has to come first, since it creates the managers that the other methods use; SecondInit then
 * loads the accounts, whose signals create the sessions. Playback events go straight to the
 * AuthManager, and its entity signals are passed on as the plug-in's own.
 */
#include "plugin.h"
#include <QIcon>
#include <QStandardItemModel>
#include <interfaces/apilevel.h>
#include <util/db/keychaincredentialstore.h>
#include <util/util/translator.h>
#include <xsd/xmlsettingsdialog.h>
#include "accountsmanager.h"
#include "authmanager.h"
#include "passwordkeeper.h"
#include "servicecatalogue.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Tollamer
{
	const QString Plugin::HandshakeUrlKey = "HandshakeUrl";

	Plugin::Plugin ()
	: Plugin { std::make_shared<Util::KeychainCredentialStore> ("Velnor") }
	{
	}

	// Takes the credential store from the caller, while the default constructor supplies the
	// keychain one.
	Plugin::Plugin (std::shared_ptr<Util::ICredentialStore> credentials)
	: Credentials_ { std::move (credentials) }
	{
	}

	Plugin::~Plugin ()
	{
		// The dialog was given the model owned by AccountsManager_, so this reference is dropped
		// before that object is deleted.
		XmlSettingsDialog_.reset ();
		// The sessions use the catalogue and the passwords: they go first.
		delete AuthManager_;
		// Explicit deletes are needed although these objects are children of the plug-in: QObject
		// deletes children only after the plug-in's members are destroyed, and both managers refer
		// to the catalogue.
		delete AccountsManager_;
		delete PasswordKeeper_;
	}

	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Init (proxy, {});
	}

	void Plugin::Init (ICoreProxy_ptr proxy, const SessionConfig& config)
	{
		Util::InstallTranslator ("tollamer", "velnor", "velnor");

		Settings_ = std::make_unique<XmlSettingsManager> ();
		// The default URL serves when the setting has no value.
		const auto& url = Settings_->Property (HandshakeUrlKey, ServiceCatalogue::DefaultHandshakeUrl).toUrl ();
		Catalogue_ = std::make_unique<ServiceCatalogue> (ServiceCatalogue::DefaultKey, url);

		// The order follows the references: both managers keep one to the catalogue, and
		// AuthManager also keeps one to the password keeper.
		AccountsManager_ = new AccountsManager { *Catalogue_, this };
		PasswordKeeper_ = new PasswordKeeper { Credentials_, proxy, this };
		AuthManager_ = new AuthManager { proxy, *Catalogue_, config, *PasswordKeeper_, this };

		// Connected before any account is loaded, because a session is created only in answer to
		// accountAdded.
		connect (AccountsManager_,
				&AccountsManager::accountAdded,
				AuthManager_,
				&AuthManager::handleAccountAdded);
		connect (AccountsManager_,
				&AccountsManager::accountRemoved,
				AuthManager_,
				&AuthManager::handleAccountRemoved);

		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (Settings_.get (), "tollamersettings.xml");
		XmlSettingsDialog_->SetDataSource ("AccountsView", AccountsManager_->GetModel ());

		connect (AuthManager_,
				&AuthManager::delegateEntity,
				this,
				&Plugin::delegateEntity);
		connect (AuthManager_,
				&AuthManager::gotEntity,
				this,
				&Plugin::gotEntity);
	}

	void Plugin::SecondInit ()
	{
		// Each stored account is announced from here, which fills AuthManager through the
		// connections made in Init.
		AccountsManager_->LoadAccounts ();
	}

	// Nothing is torn down here; the destructor does that.
	void Plugin::Release ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Tollamer";
	}

	QString Plugin::GetName () const
	{
		return "Tollamer";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Multiaccount scrobbler for services supporting Scrobbler API 1.2.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XmlSettingsDialog_;
	}

	QString Plugin::GetServiceName () const
	{
		return "Scrobbler API 1.2";
	}

	void Plugin::NowPlaying (const Media::TrackInfo& track)
	{
		AuthManager_->NowPlaying (track);
	}

	void Plugin::PlaybackStopped ()
	{
		AuthManager_->PlaybackStopped ();
	}

	void Plugin::LoveCurrentTrack ()
	{
	}

	void Plugin::BanCurrentTrack ()
	{
	}

	AccountsManager* Plugin::GetAccountsManager () const
	{
		return AccountsManager_;
	}

	AuthManager* Plugin::GetAuthManager () const
	{
		return AuthManager_;
	}
}
