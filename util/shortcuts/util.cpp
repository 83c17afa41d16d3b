/*
 * Both overloads parent each shortcut to the given widget, so it lives until the widget goes; an
 * empty list creates nothing.
 */
#include "util.h"
#include <QShortcut>
#include <util/sll/slotclosure.h>

namespace Velnor::Util
{
	void CreateShortcuts (const QKeySequences_t& sequences,
			const std::function<void ()>& func, QWidget *parent)
	{
		for (const auto& sequence : sequences)
		{
			const auto shortcut = new QShortcut { sequence, parent, nullptr, nullptr, Qt::WindowShortcut };
			// The closure is a child of the widget as well, which keeps func and its captures
			// alive equally long.
			new SlotClosure<NoDeletePolicy> { func, shortcut, SIGNAL (activated ()), parent };
		}
	}

	void CreateShortcuts (const QKeySequences_t& sequences,
			QObject *receiver, const char *slot, QWidget *parent)
	{
		for (const auto& sequence : sequences)
		{
			const auto shortcut = new QShortcut { sequence, parent, nullptr, nullptr, Qt::WindowShortcut };
			QObject::connect (shortcut, SIGNAL (activated ()), receiver, slot);
		}
	}
}
