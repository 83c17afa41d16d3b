/*
 * Binds a single-shot timer to the executor, which runs the stored action and then deletes itself.
 */
#include "delayedexecutor.h"
#include <QTimer>

namespace Velnor::Util
{
	DelayedExecutor::DelayedExecutor (Actor_f action, int timeout)
	: Actor_ { std::move (action) }
	{
		QTimer::singleShot (timeout,
				this,
				SLOT (handleTimeout ()));
	}

	void DelayedExecutor::handleTimeout ()
	{
		Actor_ ();
		deleteLater ();
	}
}
