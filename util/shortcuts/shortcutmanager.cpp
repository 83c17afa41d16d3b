/*
 * Manages key sequences by id for actions, shortcuts and global shortcuts. Registering an action
 * or a shortcut stores it with its info and then applies the sequences saved for the owner object,
 * so SetObject () has to be called first for saved ones to take effect. SetShortcut () passes a
 * change on to everything registered under the id, and sends a global shortcut's entity again.
 * Objects leave the lists through their destroyed () signal, so no dangling pointers remain there.
 */
#include "shortcutmanager.h"
#include <algorithm>
#include <QAction>
#include <QShortcut>
#include <QWidget>
#include <interfaces/core/ientitymanager.h>
#include <interfaces/core/iiconthememanager.h>
#include <interfaces/core/ishortcutproxy.h>
#include <util/xpc/util.h>

namespace Velnor::Util
{
	namespace
	{
		const QString GlobalActionMime = QStringLiteral ("x-velnor/global-action-register");

		void SetSequences (Entity& entity, const QKeySequences_t& sequences)
		{
			// The first sequence is the main one, the rest are alternates: { Ctrl+A, F5, F6 }
			// gives "Shortcut" Ctrl+A and "AltShortcuts" { F5, F6 }. An empty list stores an empty
			// sequence, which replaces an earlier one.
			entity.Additional_ ["Shortcut"] = QVariant::fromValue (sequences.value (0));

			QVariantList alternates;
			for (int i = 1; i < sequences.size (); ++i)
				alternates << QVariant::fromValue (sequences.at (i));
			entity.Additional_ ["AltShortcuts"] = alternates;
		}
	}

	ShortcutManager::ShortcutManager (ICoreProxy_ptr proxy, QObject *parent)
	: QObject { parent }
	, Proxy_ { std::move (proxy) }
	{
	}

	void ShortcutManager::SetObject (QObject *object)
	{
		OwnerObject_ = object;
	}

	void ShortcutManager::RegisterAction (const QString& id, QAction *action)
	{
		ActionsById_ [id] << action;
		// The same action may be registered under several ids; the unique connection keeps it to
		// one call of the handler.
		connect (action,
				&QObject::destroyed,
				this,
				&ShortcutManager::handleActionDestroyed,
				Qt::UniqueConnection);

		auto icon = action->icon ();
		if (icon.isNull ())
			icon = GetIcon (action->property ("ActionIcon").toString ());

		// Taken before the saved sequences are applied, so the info keeps those the action came
		// with.
		RegisterActionInfo (id, { action->text (), action->shortcuts (), icon });
		ApplyStoredSequences (id);
	}

	void ShortcutManager::RegisterShortcut (const QString& id, const ActionInfo& info, QShortcut *shortcut)
	{
		ShortcutsById_ [id] << shortcut;
		connect (shortcut,
				&QObject::destroyed,
				this,
				&ShortcutManager::handleShortcutDestroyed,
				Qt::UniqueConnection);

		RegisterActionInfo (id, info);
		ApplyStoredSequences (id);
	}

	void ShortcutManager::RegisterActionInfo (const QString& id, const ActionInfo& info)
	{
		const auto pos = InfoById_.constFind (id);
		// The first info with a text stays. One without a text is only a placeholder that the next
		// registration replaces.
		if (pos != InfoById_.constEnd () && !pos->Text_.isEmpty ())
			return;
		InfoById_ [id] = info;
	}

	void ShortcutManager::RegisterGlobalShortcut (const QString& id,
			QObject *receiver, const QByteArray& method, const ActionInfo& info)
	{
		auto entity = MakeEntity ({}, {}, NoTaskParameters, GlobalActionMime);
		entity.Additional_ ["Receiver"] = QVariant::fromValue<QObject*> (receiver);
		entity.Additional_ ["ActionID"] = id;
		entity.Additional_ ["Method"] = method;
		SetSequences (entity, info.Sequences_);

		// Nothing is sent yet: the entity waits for AnnounceGlobalShorcuts () or SetShortcut ().
		// Registering an id again replaces both its entity and its info.
		GlobalEntities_ [id] = entity;
		InfoById_ [id] = info;
	}

	void ShortcutManager::AnnounceGlobalShorcuts ()
	{
		const auto em = Proxy_ ? Proxy_->GetEntityManager () : nullptr;
		if (!em)
			return;
		for (const auto& entity : GlobalEntities_)
			em->HandleEntity (entity, nullptr);
	}

	void ShortcutManager::SetShortcut (const QString& id, const QKeySequences_t& sequences)
	{
		// value () gives an empty list for an unknown id and, unlike operator [], adds no entry.
		for (const auto action : ActionsById_.value (id))
			action->setShortcuts (sequences);

		for (const auto shortcut : ShortcutsById_.value (id))
		{
			// The shortcut itself takes only the first sequence. Each further one gets a helper
			// whose activation is forwarded: with { Ctrl+F, F3 } the shortcut has Ctrl+F and one
			// extra has F3.
			shortcut->setKey (sequences.value (0));
			// Without this, the helpers of the previous call would pile up and the old keys would
			// go on working.
			DropExtras (shortcut);

			const auto parent = shortcut->parentWidget ();
			for (int i = 1; i < sequences.size (); ++i)
			{
				const auto extra = new QShortcut { parent };
				// Copied so that the alternates work in the same windows or widgets as the main
				// key.
				extra->setContext (shortcut->context ());
				extra->setKey (sequences.at (i));
				connect (extra,
						&QShortcut::activated,
						shortcut,
						&QShortcut::activated);
				ExtraShortcuts_ [shortcut] << extra;
			}
		}

		const auto global = GlobalEntities_.find (id);
		if (global == GlobalEntities_.end ())
			return;

		// Changes the stored entity in place, so a later announcement sends the new sequences too.
		SetSequences (*global, sequences);
		if (const auto em = Proxy_ ? Proxy_->GetEntityManager () : nullptr)
			em->HandleEntity (*global, nullptr);
	}

	QMap<QString, ActionInfo> ShortcutManager::GetActionInfo () const
	{
		return InfoById_;
	}

	ShortcutManager& ShortcutManager::operator<< (const QPair<QString, QAction*>& pair)
	{
		RegisterAction (pair.first, pair.second);
		return *this;
	}

	QIcon ShortcutManager::GetIcon (const QString& name) const
	{
		if (name.isEmpty () || !Proxy_)
			return {};
		const auto itm = Proxy_->GetIconThemeManager ();
		return itm ? itm->GetIcon (name, {}) : QIcon {};
	}

	void ShortcutManager::ApplyStoredSequences (const QString& id)
	{
		const auto sp = Proxy_ ? Proxy_->GetShortcutProxy () : nullptr;
		// With no saved settings for the owner the sequences stay as they were registered.
		if (!sp || !OwnerObject_ || !sp->HasObject (OwnerObject_))
			return;

		SetShortcut (id, sp->GetShortcuts (OwnerObject_, id));
	}

	void ShortcutManager::DropExtras (QShortcut *shortcut)
	{
		// The parent widget may have deleted an extra already.
		for (const auto& extra : ExtraShortcuts_.take (shortcut))
			delete extra.data ();
	}

	namespace
	{
		// The sender is half-destroyed: it is only compared, never cast down.
		template<typename T>
		void RemoveObject (QHash<QString, QList<T*>>& hash, const QObject *object)
		{
			// The object may be listed under more than one id, so each list is searched; a list
			// that becomes empty stays in the hash.
			for (auto& list : hash)
				list.erase (std::remove_if (list.begin (), list.end (),
							[object] (const QObject *item) { return item == object; }),
						list.end ());
		}
	}

	void ShortcutManager::handleActionDestroyed ()
	{
		RemoveObject (ActionsById_, sender ());
	}

	void ShortcutManager::handleShortcutDestroyed ()
	{
		const auto object = sender ();
		RemoveObject (ShortcutsById_, object);
		for (auto i = ExtraShortcuts_.begin (); i != ExtraShortcuts_.end (); )
			if (static_cast<const QObject*> (i.key ()) == object)
			{
				// The extras are children of the shortcut's parent widget, not of the shortcut, so
				// they would outlive it and keep their keys taken. Those the widget has already
				// deleted are null here.
				for (const auto& extra : *i)
					delete extra.data ();
				// erase () returns the next entry, which is why the loop advances only in the
				// other branch.
				i = ExtraShortcuts_.erase (i);
			}
			else
				++i;
	}
}
