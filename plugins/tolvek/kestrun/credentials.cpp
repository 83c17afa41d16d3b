/*
 * Reads and writes the token pair through the password storage and moves a clear-text pair out of
 * the settings. Load prefers the stored pair and otherwise saves the one found in the settings.
 * DropClearText erases the clear-text keys only after reading the same pair back from the storage.
 */
#include "credentials.h"
#include <QSettings>
#include <util/xpc/passutils.h>

namespace Velnor::Tolvek::Kestrun
{
	const QString Credentials::TokenKey = "org.Velnor.Tolvek.Kestrun.Token";
	const QString Credentials::SecretKey = "org.Velnor.Tolvek.Kestrun.TokenSecret";

	namespace
	{
		const QString ClearToken = "token";
		const QString ClearSecret = "tokenSecret";
	}

	Credentials::Credentials (ICoreProxy_ptr proxy, QSettings& settings)
	: Proxy_ { std::move (proxy) }
	, Settings_ { settings }
	{
	}

	std::optional<AccessPair> Credentials::ReadStored () const
	{
		if (!Proxy_)
			return {};
		const AccessPair pair
		{
			Util::GetPersistentData (TokenKey.toUtf8 (), Proxy_).toString (),
			Util::GetPersistentData (SecretKey.toUtf8 (), Proxy_).toString ()
		};
		// Half a pair counts as none, so a token stored without its secret makes Load fall back to
		// the settings.
		if (pair.Token_.isEmpty () || pair.Secret_.isEmpty ())
			return {};
		return pair;
	}

	std::optional<AccessPair> Credentials::Load ()
	{
		if (const auto& stored = ReadStored ())
		{
			DropClearText (*stored);
			return stored;
		}

		const AccessPair legacy
		{
			Settings_.value (ClearToken).toString (),
			Settings_.value (ClearSecret).toString ()
		};
		if (legacy.Token_.isEmpty () || legacy.Secret_.isEmpty ())
			return {};

		// Without a proxy Save does nothing, yet the pair is still returned and its clear-text
		// copy stays for the next Load.
		Save (legacy);
		return legacy;
	}

	void Credentials::Save (const AccessPair& pair)
	{
		if (!Proxy_)
			return;
		Util::SavePassword (pair.Token_, TokenKey, Proxy_);
		Util::SavePassword (pair.Secret_, SecretKey, Proxy_);
		DropClearText (pair);
	}

	void Credentials::DropClearText (const AccessPair& pair)
	{
		if (!Settings_.contains (ClearToken) && !Settings_.contains (ClearSecret))
			return;

		// Only once a storage holds the pair: without one the clear-text copy is all there is.
		const auto& stored = ReadStored ();
		if (!stored || stored->Token_ != pair.Token_ || stored->Secret_ != pair.Secret_)
			return;
		Settings_.remove (ClearToken);
		Settings_.remove (ClearSecret);
		Settings_.sync ();
	}
}
