#pragma once

#include <QString>
#include "pluginmanager/ipluginloader.h"

namespace Velnor::Checks
{
	/** Thrown by a failing library check, with the text for the user.
	 */
	struct Fail
	{
		QString Message_;
	};

	void IsFile (Loaders::IPluginLoader_ptr loader);
	void TryLoad (Loaders::IPluginLoader_ptr loader);
	void APILevel (Loaders::IPluginLoader_ptr loader);
	void TryInstance (Loaders::IPluginLoader_ptr loader);
}
