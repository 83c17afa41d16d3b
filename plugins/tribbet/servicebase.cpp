/*
 * Stores the core proxy where derived file hosts can use it.
 */
#include "servicebase.h"

namespace Velnor::Tribbet
{
	ServiceBase::ServiceBase (const ICoreProxy_ptr& proxy, QObject *parent)
	: QObject { parent }
	, Proxy_ { proxy }
	{
	}
}
