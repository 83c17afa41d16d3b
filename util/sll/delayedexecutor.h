#pragma once

#include <functional>
#include <QObject>
#include "sllconfig.h"

namespace Velnor::Util
{
	/** Runs an action once after a timeout and then deletes itself.
	 *
	 * Create it with new and forget it:
	 * \code
	 * new Util::DelayedExecutor { [this] { Reload (); }, 1000 };
	 * \endcode
	 * A timeout of 0 runs the action at the next pass of the event loop.
	 */
	class UTIL_SLL_API DelayedExecutor : QObject
	{
		Q_OBJECT
	public:
		using Actor_f = std::function<void ()>;
	private:
		const Actor_f Actor_;
	public:
		DelayedExecutor (Actor_f action, int timeout = 0);
	private slots:
		void handleTimeout ();
	};
}
