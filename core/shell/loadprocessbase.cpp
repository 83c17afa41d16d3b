/*
 * Expresses a single step through the subclass's GetValue and ReportValue.
 */
#include "shell/loadprocessbase.h"

namespace Velnor
{
	void LoadProcessBase::Increment ()
	{
		ReportValue (GetValue () + 1);
	}
}
