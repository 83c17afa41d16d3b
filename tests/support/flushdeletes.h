#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace Velnor::TestSupport
{
	/** Runs the deletions scheduled with deleteLater () so far.
	 */
	inline void FlushDeletes ()
	{
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
	}
}
