/*
 * Keeps the accounts in two places: their records in an INI settings array, their tokens in the
 * credential store under the account ID. Load () joins the two, and Save () writes tokens first,
 * since the outcome decides whether a record still carries its token. A token found in a record is
 * thus moved to the credential store by the next save that succeeds in writing it.
 */
#include "accountstore.h"
#include <QCoreApplication>
#include <QSettings>
#include <QtDebug>
#include <util/db/credentialstore.h>
#include <util/util/settingsarray.h>
#include <util/util/settingsformat.h>
#include <util/util/signature.h>

namespace Velnor::Cumbrel::Brunnel
{
	namespace
	{
		const QString ArrayName = "Accounts";
		const QString RecordKey = "SerializedData";

		QString KeyOf (const Account& account)
		{
			return QString::fromUtf8 (account.AccountId ());
		}

		std::unique_ptr<QSettings> OpenStore ()
		{
			return std::make_unique<QSettings> (Util::GetIniSettingsFormat (), QSettings::UserScope,
					QCoreApplication::organizationName (), AccountStore::GetStoreName ());
		}
	}

	AccountStore::AccountStore (std::shared_ptr<Util::ICredentialStore> credentials)
	: Credentials_ { std::move (credentials) }
	{
	}

	QString AccountStore::GetStoreName ()
	{
		return QCoreApplication::applicationName () + "_CBRM_DB_Accounts";
	}

	AccountStore::Loaded AccountStore::Load (QObject *parentPlugin, const ServiceContext_ptr& context) const
	{
		Loaded result;

		const auto settings = OpenStore ();
		// The stored count may be damaged: only the entries present are read.
		const auto& indices = Util::GetStoredArrayIndices (*settings, ArrayName);
		settings->beginReadArray (ArrayName);
		for (const auto i : indices)
		{
			settings->setArrayIndex (i);
			const auto account = Account::Deserialize (settings->value (RecordKey).toByteArray (), parentPlugin, context);
			// A record that cannot be read is skipped and the others still load.
			if (!account)
				continue;

			if (!account->GetAccessToken ().isEmpty ())
			{
				// Without this flag Serialize () would leave the token out, and a save refused by
				// the credential store would lose it.
				account->SetRecordKeepsToken (true);
				result.HadTokens_ = true;
			}
			else
			{
				// The account is loaded even when no token is found; only an unavailable store is
				// worth a warning.
				const auto& stored = Credentials_->Read (KeyOf (*account));
				if (stored.IsOk ())
					account->SetAccessToken (stored.Secret_);
				else if (stored.Status_ == Util::ICredentialStore::Status::Unavailable)
					qWarning () << VELNOR_FUNC_INFO
							<< "cannot read the token of"
							<< account->AccountName ()
							<< stored.Error_;
			}
			result.Accounts_ << account;
		}
		settings->endArray ();
		return result;
	}

	QStringList AccountStore::Save (QList<Account_ptr> accounts) const
	{
		QStringList refused;
		for (const auto& account : qAsConst (accounts))
		{
			const auto& token = account->GetAccessToken ();
			// An empty token does not erase a stored one; ForgetToken () does that.
			if (token.isEmpty ())
				continue;

			const auto& written = Credentials_->Write (KeyOf (*account), token);
			if (written.IsOk ())
			{
				// Must come before Serialize () below, which then writes a null token field.
				account->SetRecordKeepsToken (false);
				continue;
			}

			qWarning () << VELNOR_FUNC_INFO
					<< "the token of"
					<< account->AccountName ()
					<< "is not saved:"
					<< written.Error_
					<< (account->RecordKeepsToken () ? "; the old record keeps it" : "");
			// If the store refuses two accounts, one loaded with its token in the record and one
			// new, both names are returned, but only the first one's record holds its token.
			refused << account->AccountName ();
		}

		const auto settings = OpenStore ();
		// No record of a removed account stays behind the new size.
		settings->remove (ArrayName);
		settings->beginWriteArray (ArrayName);
		for (int i = 0; i < accounts.size (); ++i)
		{
			settings->setArrayIndex (i);
			settings->setValue (RecordKey, accounts.at (i)->Serialize ());
		}
		settings->endArray ();
		// Writes to disk now, so that the status below covers the write as well. A failure here is
		// only logged and does not show in the returned names.
		settings->sync ();
		if (settings->status () != QSettings::NoError)
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot write the accounts:"
					<< settings->status ();
		return refused;
	}

	void AccountStore::ForgetToken (const Account& account) const
	{
		const auto& removed = Credentials_->Remove (KeyOf (account));
		// A token that was not there to begin with counts as removed.
		if (!removed.IsOk () && removed.Status_ != Util::ICredentialStore::Status::NotFound)
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot remove the token of"
					<< account.AccountName ()
					<< removed.Error_;
	}
}
