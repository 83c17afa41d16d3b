// Reads the microblog client's stored access pair as a timeline tab does at its start, from
// arbitrary stored values: the pair an older version left in clear text in the settings
// ("token", "tokenSecret") and the pair in the password storage, with or without a storage.
// A pair is given only whole, one the storage holds wins, no clear-text copy outlives its
// move into the storage, a storage-less start keeps the clear text, and a second start gives
// the same pair.
//
// Input, split at NUL bytes: the settings' "token" and "tokenSecret", then the storage's token
// and secret, each a value of Fuzz::MakeValue. A first byte 'n' leaves the storage out.
#include <optional>
#include <QCoreApplication>
#include <QSettings>
#include <plugins/tolvek/kestrun/credentials.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/memorystorageplugin.h>
#include <tests/support/memorysettingsformat.h>
#include "../fuzzsupport.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Kestrun;

namespace
{
	// Kept to the end of the process: libFuzzer leaves through exit ().
	TestSupport::FakePluginsManager *Plugins;
	TestSupport::MemoryStoragePlugin *Storage;
	TestSupport::FakeCoreProxy_ptr *Proxy;

	bool operator== (const std::optional<AccessPair>& left, const std::optional<AccessPair>& right)
	{
		if (!left || !right)
			return !left && !right;
		return left->Token_ == right->Token_ && left->Secret_ == right->Secret_;
	}

	bool IsWhole (const QVariant& token, const QVariant& secret)
	{
		return !token.isNull () && !secret.isNull () &&
				!token.toString ().isEmpty () && !secret.toString ().isEmpty ();
	}
}

extern "C" int LLVMFuzzerInitialize (int *argc, char ***argv)
{
	new QCoreApplication { *argc, *argv };
	qInstallMessageHandler (Fuzz::DropMessages);
	TestSupport::PlaceMemorySettings ();
	QCoreApplication::setOrganizationName ("VelnorFuzz");
	QCoreApplication::setApplicationName ("kestruncredentials");
	Plugins = new TestSupport::FakePluginsManager;
	Storage = new TestSupport::MemoryStoragePlugin;
	Plugins->AddPlugin (Storage);
	Proxy = new TestSupport::FakeCoreProxy_ptr { TestSupport::FakeCoreProxy::Make (Plugins) };
	Fuzz::MarkInitialised ();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t *data, size_t size)
{
	Fuzz::RequireInitialised ();

	const bool withStorage = !size || data [0] != 'n';
	const auto& fields = Fuzz::SplitArguments (data, size);
	auto& values = Storage->GetStorage ().Values_;
	values.clear ();
	Storage->Available_ = withStorage;

	QSettings settings { TestSupport::GetMemorySettingsFormat (), QSettings::UserScope,
			QCoreApplication::organizationName (), QCoreApplication::applicationName () + "_Kestrun" };
	settings.clear ();
	if (const auto& token = Fuzz::MakeValue (fields.value (0)))
		settings.setValue ("token", *token);
	if (const auto& secret = Fuzz::MakeValue (fields.value (1)))
		settings.setValue ("tokenSecret", *secret);
	if (const auto& token = Fuzz::MakeValue (fields.value (2)))
		values [Credentials::TokenKey.toUtf8 ()] = *token;
	if (const auto& secret = Fuzz::MakeValue (fields.value (3)))
		values [Credentials::SecretKey.toUtf8 ()] = *secret;

	const auto storedToken = values.value (Credentials::TokenKey.toUtf8 ());
	const auto storedSecret = values.value (Credentials::SecretKey.toUtf8 ());
	const auto clearText = settings.contains ("token") || settings.contains ("tokenSecret");

	const auto& first = Credentials (*Proxy, settings).Load ();
	if (first)
		VELNOR_FUZZ_CHECK (!first->Token_.isEmpty () && !first->Secret_.isEmpty ());

	if (withStorage && IsWhole (storedToken, storedSecret))
	{
		const AccessPair stored { storedToken.toString (), storedSecret.toString () };
		VELNOR_FUZZ_CHECK (first == stored);
	}
	if (withStorage && first)
	{
		VELNOR_FUZZ_CHECK (values.value (Credentials::TokenKey.toUtf8 ()).toString () == first->Token_);
		VELNOR_FUZZ_CHECK (values.value (Credentials::SecretKey.toUtf8 ()).toString () == first->Secret_);
		VELNOR_FUZZ_CHECK (!settings.contains ("token") && !settings.contains ("tokenSecret"));
	}
	if (!withStorage)
		VELNOR_FUZZ_CHECK (clearText == (settings.contains ("token") || settings.contains ("tokenSecret")));

	const auto& second = Credentials (*Proxy, settings).Load ();
	VELNOR_FUZZ_CHECK (second == first);
	return 0;
}
