/*
 * Offers an action for each tab class that can be opened on request, and gathers exported actions
 * in a second menu. AddObject creates the actions and stores the plug-in, the tab class and the
 * single-instance flag in their properties, which the later steps read back. Opening a
 * single-instance class records its action in HiddenActions_ under owner and class; SingleRemoved
 * takes it from there and inserts it again. The settings remember which auto-open classes have had
 * their first opening.
 */
#include "windows/newtabmenumanager.h"
#include <util/util/signature.h>
#include <algorithm>
#include <QAction>
#include <QDebug>
#include <QMenu>
#include <interfaces/ihavetabs.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <xsd/basesettingsmanager.h>

namespace Velnor
{
	NewTabMenuManager::NewTabMenuManager (Util::BaseSettingsManager *settings,
			ParentFinder_t findParents, QObject *parent)
	: QObject { parent }
	, Settings_ { settings }
	, FindParents_ { std::move (findParents) }
	, NewTabMenu_ { new QMenu { tr ("New tab") } }
	, AdditionalMenu_ { new QMenu { tr ("Additional") } }
	{
	}

	NewTabMenuManager::~NewTabMenuManager ()
	{
		// Both menus are created without a parent, so they are deleted here. Adding the New-tab
		// menu to the other one passes no ownership, so neither is deleted twice.
		delete AdditionalMenu_;
		delete NewTabMenu_;
	}

	QMenu* NewTabMenuManager::GetNewTabMenu () const
	{
		return NewTabMenu_;
	}

	QMenu* NewTabMenuManager::GetAdditionalMenu ()
	{
		// Every window asks: the New-tab menu stays the one first entry.
		const auto menuAction = NewTabMenu_->menuAction ();
		const auto& actions = AdditionalMenu_->actions ();
		// For an empty list value (0) gives null, which never equals the menu action, so the first
		// call goes on to add it.
		if (actions.value (0) == menuAction)
			return AdditionalMenu_;

		if (actions.isEmpty ())
			AdditionalMenu_->addMenu (NewTabMenu_);
		else
			AdditionalMenu_->insertMenu (actions.first (), NewTabMenu_);
		return AdditionalMenu_;
	}

	void NewTabMenuManager::AddObject (QObject *plugin)
	{
		const auto iht = qobject_cast<IHaveTabs*> (plugin);
		// A second call for the same plug-in would list its actions twice.
		if (!iht || RegisteredObjects_.contains (plugin))
			return;
		RegisteredObjects_ << plugin;

		for (const auto& info : iht->GetTabClasses ())
		{
			if (!(info.Features_ & OpenOnRequest))
				continue;

			// The action is owned by this object, not by a menu, so it survives being taken out of
			// the menu and can be put back.
			const auto action = new QAction { info.Icon_, AddAccelerator (info.VisibleName_, UsedAccelerators_), this };
			action->setStatusTip (info.Description_);
			action->setToolTip (info.Description_);
			action->setProperty ("PluginObj", QVariant::fromValue<QObject*> (plugin));
			action->setProperty ("TabClass", info.TabClass_);
			action->setProperty ("Single", static_cast<bool> (info.Features_ & SingleInstance));
			connect (action,
					&QAction::triggered,
					this,
					&NewTabMenuManager::handleNewTabRequested);

			InsertAction (action);

			if (!(info.Features_ & AutoOpen))
				continue;

			const auto ii = qobject_cast<IInfo*> (plugin);
			if (!ii || !Settings_)
				continue;
			const auto& key = HideKey (ii->GetUniqueID (), info.TabClass_);
			// A class without a record reads as false and is opened now; the record then keeps it
			// from opening by itself on later runs.
			if (!Settings_->Property (key, false).toBool ())
			{
				// Must follow InsertAction: OpenTab takes a single-instance action out of the
				// menu, and inserting it afterwards would list it again.
				OpenTab (action);
				Settings_->setProperty (key.toLatin1 (), true);
			}
		}
	}

	void NewTabMenuManager::AddExportedActions (QList<QList<QAction*>> groups)
	{
		QList<QAction*> singles;
		// Groups of one action are merged into a single leading group: [a], [b, c], [a], [d]
		// becomes [a, d], [b, c]. The index stays put after a removal because the next group moves
		// into its place, and removeAll drops later repeats of the same single action.
		for (int i = 0; i < groups.size (); )
			if (groups.at (i).size () == 1)
			{
				const auto group = groups.takeAt (i);
				singles << group.first ();
				groups.removeAll (group);
			}
			else
				++i;

		if (!singles.isEmpty ())
			groups.prepend (singles);

		for (const auto& group : groups)
		{
			// Skipping an empty group avoids a separator with nothing after it.
			if (group.isEmpty ())
				continue;
			AdditionalMenu_->addSeparator ();
			AdditionalMenu_->addActions (group);
		}
	}

	void NewTabMenuManager::SingleAdded (ITabWidget *tab)
	{
		const auto& tabClass = tab->GetTabClassInfo ().TabClass_;
		const auto owner = tab->GetOwnerPlugin ();
		// The loop walks a copy of the action list, so removing an action inside it doesn't
		// disturb the iteration.
		for (const auto action : NewTabMenu_->actions ())
			if (action->property ("TabClass").toByteArray () == tabClass &&
					action->property ("PluginObj").value<QObject*> () == owner)
			{
				NewTabMenu_->removeAction (action);
				HiddenActions_ [owner] [QString::fromLatin1 (tabClass)] = action;
			}
	}

	void NewTabMenuManager::SingleRemoved (ITabWidget *tab)
	{
		const auto& tabClass = tab->GetTabClassInfo ().TabClass_;
		const auto owner = tab->GetOwnerPlugin ();
		// Given back once: a second tab of the class closing finds nothing recorded.
		const auto action = HiddenActions_ [owner].take (QString::fromLatin1 (tabClass));
		// An owner without records gets an empty map from the lookup, and take gives null for an
		// unknown class, so both cases end here.
		if (!action)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no hidden action for"
					<< tabClass
					<< "in"
					<< owner;
			return;
		}

		InsertAction (action);
		ToggleHide (owner, tabClass, true);
	}

	void NewTabMenuManager::ToggleHide (ITabWidget *tab, bool hide)
	{
		ToggleHide (tab->GetOwnerPlugin (), tab->GetTabClassInfo ().TabClass_, hide);
	}

	// Writes the same record that AddObject checks, so an auto-open class marked here isn't opened
	// by itself when its plug-in is next added. The plug-in needs IInfo, since its unique ID is
	// part of the key.
	void NewTabMenuManager::ToggleHide (QObject *plugin, const QByteArray& tabClass, bool hide)
	{
		if (!hide)
			return;

		const auto ii = qobject_cast<IInfo*> (plugin);
		if (!ii)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< plugin
					<< "doesn't implement IInfo";
			return;
		}
		if (Settings_)
			Settings_->setProperty (HideKey (ii->GetUniqueID (), tabClass).toLatin1 (), true);
	}

	// Plug-in "a.b" with class "Tab" gives "Hidea.b|Tab". Records already stored are found only
	// while this format stays the same.
	QString NewTabMenuManager::HideKey (const QByteArray& pluginId, const QByteArray& tabClass)
	{
		return "Hide" + QString::fromLatin1 (pluginId) + '|' + QString::fromLatin1 (tabClass);
	}

	// With N already used, "Notes" becomes "N&otes" and o joins the used set. A text whose
	// characters are all taken comes back unchanged.
	QString NewTabMenuManager::AddAccelerator (QString text, QSet<QChar>& used)
	{
		for (int i = 0; i < text.size (); ++i)
		{
			const auto c = text.at (i);
			if (used.contains (c))
				continue;
			used << c;
			text.insert (i, '&');
			break;
		}
		return text;
	}

	void NewTabMenuManager::OpenTab (QAction *action)
	{
		const auto plugin = action->property ("PluginObj").value<QObject*> ();
		const auto iht = qobject_cast<IHaveTabs*> (plugin);
		if (!iht)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< plugin
					<< "doesn't implement IHaveTabs";
			return;
		}

		const auto& tabClass = action->property ("TabClass").toByteArray ();
		iht->TabOpenRequested (tabClass);

		// If SingleAdded already hid the action during the request, this repeats the removal
		// without effect and stores the same entry.
		if (action->property ("Single").toBool ())
		{
			NewTabMenu_->removeAction (action);
			HiddenActions_ [plugin] [QString::fromLatin1 (tabClass)] = action;
		}
	}

	// An IPlugin2 plug-in is listed under each parent found for its classes, so one action may sit
	// in several sub-menus. Without a finder or a parent it isn't listed.
	void NewTabMenuManager::InsertAction (QAction *action)
	{
		const auto plugin = action->property ("PluginObj").value<QObject*> ();
		if (const auto ip2 = qobject_cast<IPlugin2*> (plugin))
		{
			const auto& parents = FindParents_ ? FindParents_ (ip2->GetPluginClasses ()) : QObjectList {};
			for (const auto parent : parents)
				InsertAction (action, parent, true);
			return;
		}

		InsertAction (action, plugin, false);
	}

	void NewTabMenuManager::InsertAction (QAction *action, QObject *plugin, bool sub)
	{
		const auto iht = qobject_cast<IHaveTabs*> (plugin);
		const auto ii = qobject_cast<IInfo*> (plugin);
		// A parent that is no tab plug-in or has no name gets no submenu of its own.
		if (sub && (!iht || !ii))
			return;

		const auto& classes = iht ? iht->GetTabClasses () : TabClasses_t {};
		const auto openable = std::count_if (classes.begin (), classes.end (),
				[] (const TabClassInfo& info) { return static_cast<bool> (info.Features_ & OpenOnRequest); });

		auto target = NewTabMenu_;
		// A plug-in with one openable class has its action directly in the New-tab menu; with two
		// or more, they share a sub-menu bearing its name. Actions placed under a parent always go
		// into that parent's sub-menu.
		if ((openable > 1 || sub) && ii)
		{
			const auto& name = ii->GetName ();
			QMenu *submenu = nullptr;
			// The plug-in's next class finds the sub-menu made for the first one. The match is by
			// name, so plug-ins of the same name share it.
			for (const auto entry : NewTabMenu_->actions ())
				if (entry->menu () && entry->text () == name)
				{
					submenu = entry->menu ();
					break;
				}

			if (!submenu)
			{
				submenu = new QMenu { name, NewTabMenu_ };
				submenu->setIcon (ii->GetIcon ());
				NewTabMenu_->insertMenu (FindInsertPosition (name, NewTabMenu_), submenu);
			}
			target = submenu;
		}

		if (target->actions ().contains (action))
			target->removeAction (action);
		target->insertAction (FindInsertPosition (action->text (), target), action);
	}

	// Keeps the part before the first separator sorted: "Feed" goes before "Mail" in "Chat",
	// "Mail". Equal texts go after the existing entry, and null makes the insert calls append.
	QAction* NewTabMenuManager::FindInsertPosition (const QString& text, QMenu *menu)
	{
		for (const auto entry : menu->actions ())
		{
			if (entry->isSeparator ())
				return entry;
			if (QString::localeAwareCompare (entry->text (), text) > 0)
				return entry;
		}
		return nullptr;
	}

	void NewTabMenuManager::handleNewTabRequested ()
	{
		const auto action = qobject_cast<QAction*> (sender ());
		if (!action)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< sender ()
					<< "is not an action";
			return;
		}
		OpenTab (action);
	}
}
