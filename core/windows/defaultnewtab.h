#pragma once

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

	/** Opens the chosen tab; false when there is none.
	 */
	bool OpenDefaultNewTab (const QByteArray& setting, IPluginsManager *pm, QWidget *current);
}
