#pragma once

#include <functional>
#include <interfaces/core/ishortcutproxy.h>
#include "shortcutsconfig.h"

class QObject;
class QWidget;

namespace Velnor::Util
{
	/** Makes one window-wide shortcut on parent per sequence, each running func.
	 */
	UTIL_SHORTCUTS_API void CreateShortcuts (const QKeySequences_t& sequences,
			const std::function<void ()>& func, QWidget *parent);

	/** Makes one window-wide shortcut on parent per sequence, each connected to
	 * the slot (in SLOT () form) of receiver.
	 */
	UTIL_SHORTCUTS_API void CreateShortcuts (const QKeySequences_t& sequences,
			QObject *receiver, const char *slot, QWidget *parent);
}
