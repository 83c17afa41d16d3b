/*
 * Adds spell checking to the message editors of chat tabs. SecondInit picks a checker, and without
 * one the hook and the filter do nothing. A new tab gets a Highlighter on its editor's document
 * and this object as event filter; the filter passes context-menu events to ShowMenu, and a chosen
 * suggestion comes back through handleCorrectionTriggered, which replaces the word.
 */
#include "plugin.h"
#include <algorithm>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>
#include <QTranslator>
#include <QtDebug>
#include <interfaces/apilevel.h>
#include <interfaces/core/icoreproxy.h>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/ispellcheckprovider.h>
#include <interfaces/tolvek/chattab.h>
#include <util/util/translator.h>
#include "highlighter.h"

VELNOR_EXPORT_API_LEVELS ()

namespace Velnor::Tolvek::Wendmark
{
	namespace
	{
		const char *const EditProperty = "TextEdit";
		const char *const PosProperty = "CursorPos";

		// The filter sits on the editor and on its viewport, where mouse events arrive.
		QTextEdit* EditOf (QObject *watched)
		{
			if (const auto edit = qobject_cast<QTextEdit*> (watched))
				return edit;
			// The viewport is a child of its editor, but so are other widgets such as scroll bars,
			// so the parent alone is not enough.
			const auto parent = watched ? qobject_cast<QTextEdit*> (watched->parent ()) : nullptr;
			return parent && parent->viewport () == watched ? parent : nullptr;
		}
	}

	void Plugin::Init (ICoreProxy_ptr proxy)
	{
		Proxy_ = proxy;
		Translator_.reset (Util::InstallTranslator ("tolvek_wendmark", "velnor", "velnor"));
	}

	void Plugin::SecondInit ()
	{
		// Stops at the first provider that returns a checker: one returning null is passed over.
		for (const auto provider : Proxy_->GetPluginsManager ()->GetAllOfInterface<ISpellCheckProvider*> ())
			if ((Checker_ = provider->CreateSpellChecker ()))
				break;

		if (!Checker_)
			qWarning () << Q_FUNC_INFO
					<< "no spellchecker has been found, spell checking won't work";
	}

	QByteArray Plugin::GetUniqueID () const
	{
		return "org.Velnor.Tolvek.Wendmark";
	}

	void Plugin::Release ()
	{
	}

	QString Plugin::GetName () const
	{
		return "Tolvek Wendmark";
	}

	QString Plugin::GetInfo () const
	{
		return tr ("Provides spellchecking for Tolvek.");
	}

	QIcon Plugin::GetIcon () const
	{
		if (Icon_.isNull ())
			Icon_ = QIcon { ":/plugins/tolvek/plugins/wendmark/resources/images/wendmark.svg" };
		return Icon_;
	}

	QSet<QByteArray> Plugin::GetPluginClasses () const
	{
		return { "org.Velnor.Plugins.Tolvek.Plugins.IGeneralPlugin" };
	}

	void Plugin::hookChatTabCreated (IHookProxy_ptr, QObject *chatTab, QObject*, QWebView*)
	{
		if (!Checker_)
			return;

		const auto edit = GetMsgEdit (chatTab);
		if (!edit)
			return;

		// The document is the highlighter's parent and deletes it, so the list only borrows the
		// pointer until destroyed is signalled.
		const auto highlighter = new Highlighter { Checker_, edit->document () };
		Highlighters_ << highlighter;
		connect (highlighter,
				&QObject::destroyed,
				this,
				&Plugin::handleHighlighterDestroyed);

		edit->installEventFilter (this);
		edit->viewport ()->installEventFilter (this);
	}

	bool Plugin::eventFilter (QObject *watched, QEvent *event)
	{
		// Only the context-menu event opens the menu: the right press before it
		// would open a second one.
		if (!Checker_ || event->type () != QEvent::ContextMenu)
			return QObject::eventFilter (watched, event);

		const auto edit = EditOf (watched);
		if (!edit)
			return QObject::eventFilter (watched, event);

		const auto menuEvent = static_cast<QContextMenuEvent*> (event);
		const auto widget = static_cast<QWidget*> (watched);
		// The event's position is relative to the widget that received it, while cursorForPosition
		// expects viewport coordinates. For the viewport itself the mapping changes nothing.
		const auto& viewportPos = edit->viewport ()->mapFrom (widget, menuEvent->pos ());
		ShowMenu (edit, viewportPos, widget->mapToGlobal (menuEvent->pos ()));
		// Stops the event here, or the editor would open its own menu too.
		return true;
	}

	void Plugin::ShowMenu (QTextEdit *edit, const QPoint& viewportPos, const QPoint& globalPos)
	{
		auto cursor = edit->cursorForPosition (viewportPos);
		cursor.select (QTextCursor::WordUnderCursor);
		const auto& word = cursor.selectedText ();

		const QPointer<QMenu> menu { edit->createStandardContextMenu () };
		const auto& suggestions = Checker_->GetSuggestions (word);
		if (!suggestions.isEmpty ())
		{
			QList<QAction*> actions;
			for (const auto& suggestion : suggestions)
			{
				// insertActions does not take ownership, so the menu is made the parent and
				// deletes the actions.
				const auto action = new QAction { suggestion, menu };
				connect (action,
						&QAction::triggered,
						this,
						&Plugin::handleCorrectionTriggered);
				// A guarded pointer, so the slot sees null if the editor is destroyed first.
				action->setProperty (EditProperty, QVariant::fromValue (QPointer<QObject> { edit }));
				action->setProperty (PosProperty, viewportPos);
				actions << action;
			}

			// The suggestions and a separator go above the standard entries. If there are none,
			// the null pointer makes both calls append.
			const auto before = menu->actions ().value (0);
			menu->insertActions (before, actions);
			menu->insertSeparator (before);
		}

		menu->exec (globalPos);
		// The editor may have gone with the menu while it ran.
		delete menu.data ();
	}

	void Plugin::handleCorrectionTriggered ()
	{
		const auto action = qobject_cast<QAction*> (sender ());
		if (!action)
			return;

		const auto edit = qobject_cast<QTextEdit*> (action->property (EditProperty).value<QPointer<QObject>> ());
		if (!edit)
			return;

		// The word is found again from the stored viewport position, just as ShowMenu found it.
		auto cursor = edit->cursorForPosition (action->property (PosProperty).toPoint ());
		cursor.select (QTextCursor::WordUnderCursor);
		// With a selection, deleteChar removes the selected word, not a single character.
		cursor.deleteChar ();
		cursor.insertText (action->text ());
	}

	void Plugin::handleHighlighterDestroyed ()
	{
		// The highlighter is no highlighter any more here: compared as an object only.
		const auto gone = sender ();
		Highlighters_.erase (std::remove_if (Highlighters_.begin (), Highlighters_.end (),
					[gone] (Highlighter *h) { return static_cast<QObject*> (h) == gone; }),
				Highlighters_.end ());
	}
}
