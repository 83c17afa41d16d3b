/*
 * Keeps the list of the user's Dropbox accounts and brings the stored records and tokens in line
 * with it. Init () builds the settings, the authorisation manager, the shared context and the
 * store, then loads the accounts with them. A new account goes to AuthManager and enters Accounts_
 * only when the success signal comes back; a removed one is announced, taken off the list and its
 * token forgotten. Additions, removals and record changes all end in SaveAccounts (), which may be
 * entered again while it runs.
 */
#include "plugin.h"
#include <QIcon>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/core/ientitymanager.h>
#include <util/db/keychaincredentialstore.h>
#include <util/util/signature.h>
#include <util/util/translator.h>
#include <util/xpc/util.h>
#include <xsd/xmlsettingsdialog.h>
#include <interfaces/cumbrel/storageitem.h>
#include "accountstore.h"
#include "brunnelitem.h"
#include "authmanager.h"
#include "xmlsettingsmanager.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Cumbrel::Brunnel
{
	Plugin::Plugin ()
	: Plugin { std::make_shared<Util::KeychainCredentialStore> ("Velnor") }
	{
	}

	Plugin::Plugin (std::shared_ptr<Util::ICredentialStore> credentials)
	: Credentials_ { std::move (credentials) }
	{
	}

	Plugin::~Plugin ()
	{
		// The accounts are children too: the list lets them go before QObject would.
		Accounts_.clear ();
		// Goes while Settings_, whose raw pointer the dialog was given, still exists.
		XmlSettingsDialog_.reset ();
	}

	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Util::InstallTranslator ("cumbrel_bexmund");
		qRegisterMetaType<StorageItem> ();
		qRegisterMetaType<QList<StorageItem>> ();
		qRegisterMetaType<Change> ();
		qRegisterMetaType<QList<Change>> ();
		qRegisterMetaType<BrunnelItem> ();
		qRegisterMetaType<QList<BrunnelItem>> ();

		Proxy_ = proxy;
		Settings_ = std::make_unique<XmlSettingsManager> ();
		XmlSettingsDialog_ = std::make_shared<Util::XmlSettingsDialog> ();
		XmlSettingsDialog_->RegisterObject (Settings_.get (), "cbrmbexmundsettings.xml");

		AuthManager_ = new AuthManager { Proxy_,
				{ Settings_->GetClientID (), Settings_->GetClientSecret (),
					Settings_->GetWebHost (), Settings_->GetApiHost () },
				this };
		connect (AuthManager_,
				&AuthManager::authSuccess,
				this,
				&Plugin::handleAuthSuccess);
		connect (AuthManager_,
				&AuthManager::authFailed,
				this,
				&Plugin::handleAuthFailed);

		Context_ = std::make_shared<ServiceContext> (ServiceContext { Proxy_,
				Settings_->GetApiHost (), Settings_->GetContentHost (), Settings_->GetPublicHost () });
		Store_ = std::make_unique<AccountStore> (Credentials_);
		// Loading emits accountAdded () from within Init (): an object that connects later hears
		// nothing of these accounts and has to ask ListStorageAccounts ().
		LoadAccounts ();
	}

	void Plugin::SecondInit ()
	{
	}

	void Plugin::Release ()
	{
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Cumbrel.Brunnel";
	}

	QString Plugin::GetName () const
	{
		return "Cumbrel: Brunnel";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Support for DropBox for Cumbrel plugin.");
	}

	QIcon Plugin::GetIcon () const
	{
		return {};
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { VELNOR_PLUGINCLASS_CUMBREL_STORAGE };
	}

	XmlSettingsDialog_ptr Plugin::GetSettingsDialog () const
	{
		return XmlSettingsDialog_;
	}

	QObject* Plugin::AsObject ()
	{
		return this;
	}

	QString Plugin::StorageName () const
	{
		return "DropBox";
	}

	QIcon Plugin::StorageIcon () const
	{
		return QIcon { ":/cumbrel/dropbox/resources/images/dropbox-linux.png" };
	}

	void Plugin::AddStorageAccount (const QString& name)
	{
		// The name makes the account's ID, which keys its token.
		const auto taken = std::any_of (Accounts_.begin (), Accounts_.end (),
				[&name] (const Account_ptr& account) { return account->AccountName () == name; });
		// Accounts_ lacks the names still under authorisation, so AuthManager is asked too. The
		// check of the list minds case: "Work" passes beside "work".
		if (taken || AuthManager_->IsAuthorising (name))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "an account named"
					<< name
					<< "exists already";
			Notify (tr ("There is a DropBox account named %1 already.").arg (name));
			return;
		}

		AuthManager_->Auth (new Account { name, this, Context_ });
	}

	QObjectList Plugin::ListStorageAccounts () const
	{
		QObjectList result;
		for (const auto& account : Accounts_)
			result << account.get ();
		return result;
	}

	void Plugin::RemoveStorageAccount (QObject *object)
	{
		const auto pos = std::find_if (Accounts_.begin (), Accounts_.end (),
				[object] (const Account_ptr& account) { return account.get () == object; });
		if (pos == Accounts_.end ())
			return;

		emit accountRemoved (object);

		// The copy keeps the account alive past the erase, for the calls below. A save under way
		// may hold it longer, in its own copy of the list.
		const auto account = *pos;
		Accounts_.erase (pos);
		// The set holds raw pointers: one left behind could match a later account created at the
		// same address.
		FirstSavePending_.remove (account.get ());
		Store_->ForgetToken (*account);
		SaveAccounts ();
	}

	AuthManager* Plugin::GetAuthManager () const
	{
		return AuthManager_;
	}

	void Plugin::LoadAccounts ()
	{
		const auto& loaded = Store_->Load (this, Context_);
		for (const auto& account : loaded.Accounts_)
		{
			// Listed before it is announced, so a slot that asks ListStorageAccounts () finds it.
			Accounts_ << account;
			Adopt (account.get ());
			emit accountAdded (account.get ());
		}

		// Records of older versions carried the token: the credential store takes it.
		if (loaded.HadTokens_)
			SaveAccounts ();
	}

	void Plugin::Adopt (Account *account)
	{
		// A user ID learnt later goes into the record.
		connect (account,
				&Account::recordChanged,
				this,
				&Plugin::SaveAccounts);
	}

	void Plugin::SaveAccounts ()
	{
		// The credential store may wait in an event loop, where more token replies,
		// removals and record changes come.
		if (Saving_)
		{
			// However many requests come during one pass, they make a single further pass.
			SaveAgain_ = true;
			return;
		}

		Saving_ = true;
		do
		{
			SaveAgain_ = false;
			// A copy, since a removal during Save () or ForgetToken () changes Accounts_. If B of
			// A, B, C goes during the first pass, its token is forgotten again below, and
			// SaveAgain_ brings a second pass over A and C.
			const auto accounts = Accounts_;
			const auto& refused = Store_->Save (accounts);
			// FirstSavePending_.remove () is true just once for an account, so a refused token is
			// told after the first save and not on later ones. An account authorised during the
			// pass is not in the copy and stays pending for the next.
			for (const auto& account : accounts)
			{
				// Removed during the save, which may have written its token again.
				if (!Accounts_.contains (account))
					Store_->ForgetToken (*account);
				else if (FirstSavePending_.remove (account.get ()) && refused.contains (account->AccountName ()))
					Notify (tr ("The access token of the DropBox account %1 is not saved: "
							"the credential store is not available. You will have to authorise "
							"the account again after a restart.")
								.arg (account->AccountName ()));
			}
		}
		while (SaveAgain_);
		Saving_ = false;
	}

	void Plugin::Notify (const QString& text) const
	{
		if (const auto em = Proxy_ ? Proxy_->GetEntityManager () : nullptr)
			em->HandleEntity (Util::MakeNotification ("Velnor", text, PriorityWarning));
	}

	void Plugin::handleAuthSuccess (QObject *accObj)
	{
		const auto account = qobject_cast<Account*> (accObj);
		if (!account)
			return;

		Accounts_ << Account_ptr { account };
		Adopt (account);
		FirstSavePending_ << account;
		SaveAccounts ();
		emit accountAdded (account);
	}

	void Plugin::handleAuthFailed (QObject *accObj)
	{
		// Deleted later, as this runs inside AuthManager's emit. The account never entered
		// Accounts_, so there is no record to take back.
		if (const auto account = qobject_cast<Account*> (accObj))
			account->deleteLater ();
	}
}
