#pragma once

#include <interfaces/ientityhandler.h>
#include "fakeroutingplugin.h"

namespace Velnor::TestSupport
{
	/** An entity handler for entity routing: CouldHandle () gives the set
	 * answer, Handle () records the entity.
	 */
	class FakeRoutingHandler : public FakeRoutingPlugin
							 , public IEntityHandler
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IEntityHandler)
	public:
		using FakeRoutingPlugin::FakeRoutingPlugin;

		HandleTestResult CouldHandle (const Entity& entity) const override;
		void Handle (Entity entity) override;
	};
}
