#pragma once

#include <functional>
#include <QByteArray>

class QObject;
class QWidget;

namespace Velnor
{
	class IPluginsManager;

	/** The tab class a "new tab" request opens and the plug-in that offers it.
	 */
	struct NewTabChoice
	{
		QObject *Plugin_ = nullptr;
		QByteArray TabClass_;
	};

	/** Chooses by the "DefaultNewTab" value ("contextdependent" or "plugin|class"),
	 * else by priority, the current page winning within 14 of the best.
	 */
	NewTabChoice ChooseDefaultNewTab (const QByteArray& setting, IPluginsManager *pm, QWidget *current);

	/** Raises an open tab of the plug-in's class; false when none is open. */
	using RaiseOpenTab_f = std::function<bool (QObject *plugin, const QByteArray& tabClass)>;

	/** Opens the chosen tab; false when there is none. A single-instance class
	 * with a tab open has that tab raised instead (when raiseOpen is given).
	 */
	bool OpenDefaultNewTab (const QByteArray& setting, IPluginsManager *pm, QWidget *current,
			const RaiseOpenTab_f& raiseOpen = {});
}
