/*
 * Defines the virtual destructors out of line, so their code is emitted once, in this library.
 */
#include "slotclosure.h"

namespace Velnor::Util
{
	SlotClosureBase::~SlotClosureBase () = default;

	BasicDeletePolicy::~BasicDeletePolicy () = default;

	NoDeletePolicy::~NoDeletePolicy () = default;

	DeleteLaterPolicy::~DeleteLaterPolicy () = default;

	ChoiceDeletePolicy::~ChoiceDeletePolicy () = default;
}
