#pragma once

#include <optional>
#include <QList>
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

	enum class Mode
	{
		Parallel,
		Sequential
	};

	/** Runs IsFile, TryLoad and APILevel on each loader; the result of a
	 * loader is the message of its first failing check, in loader order.
	 * With dumpTimes each loader's checks are timed in the debug log.
	 */
	QList<std::optional<QString>> RunLibraryChecks (const QList<Loaders::IPluginLoader_ptr>& loaders,
			Mode mode, bool dumpTimes);
}
