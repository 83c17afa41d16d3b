#pragma once

#include <QHash>
#include <QPair>
#include <QSet>
#include <interfaces/core/ishortcutproxy.h>

namespace Velnor::TestSupport
{
	/** A shortcut page for tests: knows the objects a test adds and answers
	 * the sequences a test stores (an empty list for anything else).
	 */
	class FakeShortcutProxy : public IShortcutProxy
	{
	public:
		QSet<QObject*> Objects_;
		QHash<QPair<QObject*, QString>, QKeySequences_t> Sequences_;
		int GetShortcutsCalls_ = 0;

		bool HasObject (QObject *object) const override;
		QKeySequences_t GetShortcuts (QObject *object, const QString& id) override;
	};
}
