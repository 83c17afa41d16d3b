/*
 * Passes queries to Answer () and stores handled entities without consulting it.
 */
#include "fakeroutinghandler.h"

namespace Velnor::TestSupport
{
	HandleTestResult FakeRoutingHandler::CouldHandle (const Entity&) const
	{
		return Answer ();
	}

	void FakeRoutingHandler::Handle (Entity entity)
	{
		Received_ << entity;
	}
}
