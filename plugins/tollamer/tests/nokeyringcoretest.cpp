// Without a keyring: see passwordcore.h.
#include "passwordcore.h"

namespace
{
	// Differs from the keyring variant in one constructor argument, which makes the base class
	// point the session bus at a missing socket.
	struct NoKeyringCoreTest : Velnor::Tollamer::Test::PasswordCoreTest
	{
		explicit NoKeyringCoreTest (Velnor::TestSupport::RecordingNotificationConsumer *consumer)
		: PasswordCoreTest { consumer, Keyring::Absent }
		{
		}
	};
}

int main (int argc, char **argv)
{
	return Velnor::TestSupport::RunInCore<NoKeyringCoreTest> (argc, argv, { "velnor_tollamer" });
}
