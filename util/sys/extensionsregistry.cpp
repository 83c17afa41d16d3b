/*
 * Anchors the registry interface's vtable here through its out-of-line virtual destructor.
 */
#include "extensionsregistry.h"

namespace Velnor::Util
{
	IExtensionsRegistry::~IExtensionsRegistry () = default;
}
