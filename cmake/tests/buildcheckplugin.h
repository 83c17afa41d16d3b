#pragma once

#include <tests/support/core/fakeplugin.h>

namespace Velnor::BuildCheck
{
	/** A root object whose code comes from the static test support. */
	class Plugin : public TestSupport::FakePlugin
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.BuildCheck")
	public:
		Plugin ();

		/** A text of the plug-in's translation. */
		static QString Greeting ();
	};
}
