/*
 * Passes the parent to the base class and adds nothing else.
 */
#include "plugins/coreplugin2manager.h"

namespace Velnor
{
	CorePlugin2Manager::CorePlugin2Manager (QObject *parent)
	: Util::BaseHookInterconnector { parent }
	{
	}
}
