/*
 * Asks for the family list on a worker thread, which the destructor joins.
 */
#include "fontwarmup.h"
#include <QFontDatabase>

namespace Velnor
{
	FontWarmUp::FontWarmUp ()
	: Thread_ { [] { QFontDatabase {}.families (); } }
	{
	}

	FontWarmUp::~FontWarmUp ()
	{
		Thread_.join ();
	}
}
