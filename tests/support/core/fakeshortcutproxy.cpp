/*
 * Looks up objects and sequences in separate tables, so stored sequences are returned even for an
 * object HasObject () denies.
 */
#include "fakeshortcutproxy.h"

namespace Velnor::TestSupport
{
	bool FakeShortcutProxy::HasObject (QObject *object) const
	{
		return Objects_.contains (object);
	}

	QKeySequences_t FakeShortcutProxy::GetShortcuts (QObject *object, const QString& id)
	{
		++GetShortcutsCalls_;
		return Sequences_.value ({ object, id });
	}
}
