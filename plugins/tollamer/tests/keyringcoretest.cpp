// With the desktop's keyring: see passwordcore.h.
#include "passwordcore.h"

namespace
{
	// Fixes the keyring choice in the type, because RunInCore is given a type and not an object;
	// the test slots are inherited.
	struct KeyringCoreTest : Velnor::Tollamer::Test::PasswordCoreTest
	{
		explicit KeyringCoreTest (Velnor::TestSupport::RecordingNotificationConsumer *consumer)
		: PasswordCoreTest { consumer, Keyring::Present }
		{
		}
	};
}

int main (int argc, char **argv)
{
	return Velnor::TestSupport::RunInCore<KeyringCoreTest> (argc, argv, { "velnor_tollamer" });
}
