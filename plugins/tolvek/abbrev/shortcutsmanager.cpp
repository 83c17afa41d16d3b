/*
 * Gives each chat tab a QShortcut and expands the tab's message text when it fires. One
 * QSignalMapper turns the activation into the tab it belongs to, which handleActivated receives.
 * Tab2Shortcut_ remembers the open tabs, so that a new key reaches them too, and Sequence_ holds
 * the key for tabs opened later.
 */
#include "shortcutsmanager.h"
#include <QShortcut>
#include <QSignalMapper>
#include <QTextCursor>
#include <QTextEdit>
#include <QtDebug>
#include <interfaces/tolvek/chattab.h>
#include <interfaces/tolvek/iprovidecommands.h>
#include "abbrevsmanager.h"

namespace Velnor::Tolvek::Abbrev
{
	const QString ShortcutsManager::ExpandActionId { "org.Velnor.Tolvek.Abbrev.Expand" };

	ShortcutsManager::ShortcutsManager (const std::weak_ptr<AbbrevsManager>& manager, QObject *parent)
	: QObject { parent }
	, Mapper_ { new QSignalMapper { this } }
	, Manager_ { manager }
	{
		connect (Mapper_,
				&QSignalMapper::mappedWidget,
				this,
				&ShortcutsManager::handleActivated);
	}

	void ShortcutsManager::HandleChatTabCreated (QWidget *tab)
	{
		// The tab owns the shortcut, which dies with it. Sequence_ may still be empty here;
		// SetShortcut sets the key later.
		const auto shortcut = new QShortcut { Sequence_, tab };
		connect (shortcut,
				&QShortcut::activated,
				Mapper_,
				qOverload<> (&QSignalMapper::map));
		Mapper_->setMapping (shortcut, tab);
		Tab2Shortcut_ [tab] = shortcut;

		// Without this the map would keep a dangling shortcut, and the next SetShortcut would use
		// it.
		connect (tab,
				&QObject::destroyed,
				this,
				&ShortcutsManager::handleDestroyed);
	}

	void ShortcutsManager::SetShortcut (const QKeySequences_t& sequences)
	{
		// Only the first sequence is used. An empty list gives an empty sequence, which disables
		// the shortcut.
		Sequence_ = sequences.value (0);
		for (const auto shortcut : Tab2Shortcut_)
			shortcut->setKey (Sequence_);
	}

	QMap<QString, ActionInfo> ShortcutsManager::GetActionInfo () const
	{
		return
		{
			{
				ExpandActionId,
				{
					tr ("Expand abbreviations in current message edit text."),
					{ QKeySequence {} },
					{}
				}
			}
		};
	}

	void ShortcutsManager::handleActivated (QWidget *tab)
	{
		// The lock keeps the list alive for the whole expansion.
		const auto manager = Manager_.lock ();
		if (!manager)
			return;

		const auto edit = GetMsgEdit (tab);
		if (!edit)
		{
			qWarning () << Q_FUNC_INFO
					<< "unable to get message edit"
					<< tab;
			return;
		}

		const auto& text = edit->toPlainText ();
		QString expanded;
		try
		{
			expanded = manager->Process (text);
		}
		catch (const CommandException& e)
		{
			qWarning () << Q_FUNC_INFO
					<< "expansion failed:"
					<< e.GetError ();
			return;
		}

		// setPlainText would reset the cursor and the undo history, so unchanged text is not
		// written back.
		if (expanded == text)
			return;

		edit->setPlainText (expanded);
		auto cursor = edit->textCursor ();
		cursor.movePosition (QTextCursor::End);
		edit->setTextCursor (cursor);
	}

	void ShortcutsManager::handleDestroyed (QObject *tab)
	{
		// The tab is no widget any more here: compared as an object only.
		for (auto it = Tab2Shortcut_.begin (); it != Tab2Shortcut_.end (); )
			if (static_cast<QObject*> (it.key ()) == tab)
				it = Tab2Shortcut_.erase (it);
			else
				++it;
	}
}
