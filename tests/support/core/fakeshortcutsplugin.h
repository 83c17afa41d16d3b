#pragma once

#include <QList>
#include <QPair>
#include <interfaces/ihaveshortcuts.h>
#include <util/shortcuts/shortcutmanager.h>
#include "fakeplugin.h"

namespace Velnor::TestSupport
{
	/** A plug-in with configurable actions: its IHaveShortcuts calls go to its
	 * own Util::ShortcutManager (over the proxy given) and SetShortcut calls
	 * are recorded.
	 */
	class FakeShortcutsPlugin : public FakePlugin
							  , public IHaveShortcuts
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IInfo Velnor::IHaveShortcuts)
	public:
		Util::ShortcutManager Manager_;
		QList<QPair<QString, QKeySequences_t>> SetCalls_;

		FakeShortcutsPlugin (ICoreProxy_ptr proxy,
				const QByteArray& id = "org.Velnor.Tests.Shortcuts",
				const QString& name = QStringLiteral ("Shortcuts plugin"));

		void SetShortcut (const QString& id, const QKeySequences_t& sequences) override;
		QMap<QString, ActionInfo> GetActionInfo () const override;
	};
}
