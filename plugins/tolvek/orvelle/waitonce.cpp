/*
 * Lets a signal and the destruction of any watched object compete through one shared flag:
 * whichever comes first sets it, and the closure, deleted later by the event loop, then ignores
 * further triggers.
 */
#include "waitonce.h"
#include <memory>
#include <QPointer>
#include <util/sll/slotclosure.h>

namespace Velnor::Tolvek::Orvelle
{
	Util::SlotClosureBase* WaitOnce (QObject *sender, const char *signal,
			const QList<QObject*>& watched, std::function<void ()> func)
	{
		// The deletion is deferred: a second trigger before it must not run again.
		const auto done = std::make_shared<bool> (false);
		QList<QPointer<QObject>> guards;
		for (const auto object : watched)
			if (object)
				guards << object;

		const auto closure = new Util::SlotClosure<Util::DeleteLaterPolicy>
		{
			[done, guards, func = std::move (func)]
			{
				if (*done)
					return;
				*done = true;
				// Null pointers were left out of the guards, so a null here means a destroyed
				// object.
				for (const auto& guard : guards)
					if (!guard)
						return;
				func ();
			},
			sender,
			signal,
			sender
		};

		for (const auto& object : guards)
			QObject::connect (object,
					&QObject::destroyed,
					closure,
					[done, closure]
					{
						*done = true;
						closure->deleteLater ();
					});
		return closure;
	}
}
