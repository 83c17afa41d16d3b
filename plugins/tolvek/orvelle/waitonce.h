#pragma once

#include <functional>
#include <QList>

class QObject;

namespace Velnor::Util
{
	class SlotClosureBase;
}

namespace Velnor::Tolvek::Orvelle
{
	/** Runs the function once, on the sender's first emission of the signal (a
	 * SIGNAL () signature), then goes. The closure is a child of the sender; it
	 * also goes without running when one of the watched objects is destroyed,
	 * and a later emission finds nothing.
	 *
	 * Further triggers may be connected to the returned closure's run ().
	 */
	Util::SlotClosureBase* WaitOnce (QObject *sender, const char *signal,
			const QList<QObject*>& watched, std::function<void ()> func);
}
