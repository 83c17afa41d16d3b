#pragma once

#include <memory>
#include <QKeySequence>
#include <QMap>
#include <QObject>
#include <interfaces/ihaveshortcuts.h>

class QShortcut;
class QSignalMapper;

namespace Velnor::Tolvek::Abbrev
{
	class AbbrevsManager;

	/** The expansion shortcut of every chat tab: on its key, the abbreviations in the
	 * tab's message editor are expanded in place.
	 */
	class ShortcutsManager : public QObject
	{
		Q_OBJECT

		QSignalMapper *Mapper_;
		// Weak: the host may call after the plug-in has dropped the list.
		std::weak_ptr<AbbrevsManager> Manager_;
		QMap<QWidget*, QShortcut*> Tab2Shortcut_;
		QKeySequence Sequence_;
	public:
		static const QString ExpandActionId;

		ShortcutsManager (const std::weak_ptr<AbbrevsManager>& manager, QObject *parent);

		void HandleChatTabCreated (QWidget *tab);
		void SetShortcut (const QKeySequences_t& sequences);
		QMap<QString, ActionInfo> GetActionInfo () const;
	private slots:
		void handleActivated (QWidget *tab);
		void handleDestroyed (QObject *tab);
	};
}
