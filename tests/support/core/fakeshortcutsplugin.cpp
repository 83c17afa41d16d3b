/*
 * Records shortcut changes, then passes them to its own shortcut manager, which also supplies the
 * action info.
 */
#include "fakeshortcutsplugin.h"

namespace Velnor::TestSupport
{
	FakeShortcutsPlugin::FakeShortcutsPlugin (ICoreProxy_ptr proxy, const QByteArray& id, const QString& name)
	: FakePlugin { id, name }
	, Manager_ { std::move (proxy) }
	{
		// The constructor's proxy goes to Manager_ alone; Proxy_ stays empty until Init ().
		Manager_.SetObject (this);
	}

	void FakeShortcutsPlugin::SetShortcut (const QString& id, const QKeySequences_t& sequences)
	{
		SetCalls_.append ({ id, sequences });
		Manager_.SetShortcut (id, sequences);
	}

	QMap<QString, ActionInfo> FakeShortcutsPlugin::GetActionInfo () const
	{
		return Manager_.GetActionInfo ();
	}
}
