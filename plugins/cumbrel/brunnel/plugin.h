#pragma once

#include <memory>
#include <QObject>
#include <QSet>
#include <interfaces/iinfo.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/iplugin2.h>
#include <interfaces/cumbrel/istorageplugin.h>
#include "account.h"

namespace Velnor::Util
{
	class ICredentialStore;
}

namespace Velnor::Cumbrel::Brunnel
{
	class AccountStore;
	class AuthManager;
	class XmlSettingsManager;

	/** The Dropbox back-end of the network-storage host: its accounts, kept between
	 * runs, and the authorisation of new ones.
	 */
	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
				 , public IHaveSettings
				 , public IStoragePlugin
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Cumbrel.Dropbox")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::IHaveSettings Velnor::Cumbrel::IStoragePlugin)

		ICoreProxy_ptr Proxy_;
		std::shared_ptr<Util::ICredentialStore> Credentials_;
		std::unique_ptr<XmlSettingsManager> Settings_;
		std::unique_ptr<AccountStore> Store_;
		ServiceContext_ptr Context_;
		QList<Account_ptr> Accounts_;
		/** Authorised accounts whose first save has not run yet: told if their token is refused. */
		QSet<Account*> FirstSavePending_;
		bool Saving_ = false;
		bool SaveAgain_ = false;
		AuthManager *AuthManager_ = nullptr;
		XmlSettingsDialog_ptr XmlSettingsDialog_;
	public:
		/** Tokens go to the desktop's keyring. */
		Plugin ();
		/** Tokens go to the given store. */
		explicit Plugin (std::shared_ptr<Util::ICredentialStore> credentials);
		~Plugin () override;

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		void Release () override;
		QByteArray GetUniqueID () const override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		QSet<QByteArray> GetPluginClasses () const override;

		XmlSettingsDialog_ptr GetSettingsDialog () const override;

		QObject* AsObject () override;
		QString StorageName () const override;
		QIcon StorageIcon () const override;
		/** A name that an account has, or one under authorisation, is refused. */
		void AddStorageAccount (const QString& name) override;
		QObjectList ListStorageAccounts () const override;
		void RemoveStorageAccount (QObject *account) override;

		AuthManager* GetAuthManager () const;
	private:
		void LoadAccounts ();
		/** Writes the accounts; one asked for while a save waits on the credential store
		 * runs after it, over the list as it is then.
		 */
		void SaveAccounts ();
		void Notify (const QString& text) const;
		void Adopt (Account *account);
	public slots:
		void handleAuthSuccess (QObject *accObj);
	private slots:
		void handleAuthFailed (QObject *accObj);
	signals:
		void accountAdded (QObject *accObj) override;
		void accountRemoved (QObject *accObj) override;
	};
}
