/*
 * Defines the interface's virtual destructor out of line, in one place.
 */
#include "credentialstore.h"

namespace Velnor::Util
{
	ICredentialStore::~ICredentialStore () = default;
}
