/*
 * Shows plug-ins and their actions in a tree and holds edits of key sequences back until accept
 * stores them or reject undoes them. A plug-in is a top-level row with the object's pointer; an
 * action is a child row whose first item carries the id, the current sequences and, while an edit
 * is pending, the earlier ones under SavedSequencesRole. Rows are filled from the store, with the
 * action's own sequences as the fallback, and GetShortcuts adds missing rows on demand. The second
 * and third columns merely display what the first item holds.
 */
#include "shortcuts/shortcutmanager.h"
#include <util/util/settingsstorefile.h>
#include <util/util/signature.h>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtDebug>
#include <interfaces/core/iiconthememanager.h>
#include <interfaces/iinfo.h>
#include "shortcuts/keysequencer.h"
#include "shortcuts/smfilterproxymodel.h"

namespace Velnor
{
	namespace
	{
		QString NativeText (const QKeySequences_t& sequences, int pos)
		{
			// A position past the end gives an empty sequence, and so a blank cell.
			return sequences.value (pos).toString (QKeySequence::NativeText);
		}

		QKeySequences_t ToSequences (const QVariant& value)
		{
			// A role that was not set, or a value of an unrelated type, becomes an empty list.
			return value.canConvert<QKeySequences_t> () ?
					value.value<QKeySequences_t> () :
					QKeySequences_t {};
		}

		QObject* GetPluginObject (const QStandardItem *item)
		{
			return item->data (ShortcutManager::PluginObjectRole).value<QObject*> ();
		}
	}

	ShortcutManager::ShortcutManager (ICoreProxy_ptr proxy, QWidget *parent)
	: QWidget { parent }
	, Proxy_ { std::move (proxy) }
	, FilterLine_ { new QLineEdit }
	, Tree_ { new QTreeView }
	, ShortcutsModel_ { new QStandardItemModel { this } }
	, FilterModel_ { new SMFilterProxyModel { this } }
	{
		setObjectName ("ShortcutManager");
		setWindowTitle (tr ("Shortcut manager"));
		resize (699, 480);

		const auto layout = new QVBoxLayout { this };
		layout->setObjectName ("verticalLayout");
		layout->setContentsMargins (0, 0, 0, 0);
		FilterLine_->setObjectName ("FilterLine_");
		FilterLine_->setPlaceholderText (tr ("Filter..."));
		Tree_->setObjectName ("Tree_");
		layout->addWidget (FilterLine_);
		layout->addWidget (Tree_);

		ShortcutsModel_->setHorizontalHeaderLabels ({ tr ("Name"), tr ("Shortcut"), tr ("Alternate") });

		// Rows in the view follow the filter and the sorting, so an index from Tree_ has to be
		// mapped before it is used on ShortcutsModel_.
		FilterModel_->setDynamicSortFilter (true);
		FilterModel_->setSourceModel (ShortcutsModel_);
		FilterModel_->sort (0, Qt::AscendingOrder);
		Tree_->setModel (FilterModel_);

		connect (FilterLine_,
				&QLineEdit::textChanged,
				FilterModel_,
				&QSortFilterProxyModel::setFilterFixedString);
		// Connected after the filter, because slots run in the order of connection: the rows that
		// remain after filtering are the ones expanded.
		connect (FilterLine_,
				&QLineEdit::textChanged,
				Tree_,
				&QTreeView::expandAll);

		// Connects on_Tree__activated to the activated signal of the child named Tree_. It goes by
		// object names, so the name must be set and the tree must already be a child of this
		// widget, which the layout sees to.
		QMetaObject::connectSlotsByName (this);
	}

	void ShortcutManager::AddObject (QObject *object)
	{
		const auto info = qobject_cast<IInfo*> (object);
		if (!info)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< object
					<< "couldn't be casted to IInfo";
			return;
		}

		AddObject (object, info->GetName (), info->GetInfo (), info->GetIcon ());
	}

	void ShortcutManager::AddObject (QObject *object,
			const QString& name, const QString& info, const QIcon& icon)
	{
		// Adding the same object again would list its actions twice.
		if (HasObject (object))
			return;

		const auto ihs = qobject_cast<IHaveShortcuts*> (object);
		if (!ihs)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< object
					<< "could not be casted to IHaveShortcuts";
			return;
		}

		// A store that cannot be read without blocking is read as empty.
		const auto store = Util::OpenSettingsStore ("Morvane", "Velnor");
		auto& settings = *store;
		settings.beginGroup ("Shortcuts");
		// A sequence is stored under Shortcuts, then this name, then the id of the action.
		settings.beginGroup (name);

		const auto pluginItem = new QStandardItem { icon, name };
		pluginItem->setEditable (false);
		pluginItem->setData (QVariant::fromValue<QObject*> (object), PluginObjectRole);
		const auto infoItem = new QStandardItem { info };
		infoItem->setEditable (false);

		const auto& actions = ihs->GetActionInfo ();
		for (auto i = actions.begin (); i != actions.end (); ++i)
		{
			const auto actionItem = AppendActionRow (pluginItem, settings, i.key (), *i);
			const auto& sequences = ToSequences (actionItem->data (SequencesRole));
			// The plug-in itself reported i->Sequences_, so it is told only when the stored ones
			// differ.
			if (sequences != i->Sequences_)
				ihs->SetShortcut (i.key (), sequences);
		}

		// Appended once its children are complete, so the filter and the view see a single
		// insertion.
		ShortcutsModel_->appendRow ({ pluginItem, infoItem });

		settings.endGroup ();
		settings.endGroup ();

		// Expanded first, so that the fit counts the names of the actions too. A hidden
		// page fits its column when shown: start-up adds every plug-in before that.
		Tree_->expand (FilterModel_->mapFromSource (pluginItem->index ()));
		if (isVisible ())
			Tree_->resizeColumnToContents (0);
		else
			NameColumnFitPending_ = true;
	}

	bool ShortcutManager::HasObject (QObject *object) const
	{
		return FindPluginItem (object);
	}

	QKeySequences_t ShortcutManager::GetShortcuts (QObject *object, const QString& id)
	{
		auto pluginItem = FindPluginItem (object);
		if (!pluginItem)
		{
			AddObject (object);
			// Looked up again because AddObject returns nothing and adds no row for an object
			// without IInfo or IHaveShortcuts.
			pluginItem = FindPluginItem (object);
			if (!pluginItem)
				return {};
		}

		auto actionItem = FindActionItem (pluginItem, id);
		if (!actionItem)
			actionItem = AddLateAction (pluginItem, object, id);
		return actionItem ?
				ToSequences (actionItem->data (SequencesRole)) :
				QKeySequences_t {};
	}

	QAbstractItemModel* ShortcutManager::GetModel () const
	{
		return ShortcutsModel_;
	}

	QStandardItem* ShortcutManager::FindPluginItem (QObject *object) const
	{
		if (!object)
			return nullptr;

		for (int i = 0; i < ShortcutsModel_->rowCount (); ++i)
		{
			const auto item = ShortcutsModel_->item (i);
			if (GetPluginObject (item) == object)
				return item;
		}
		return nullptr;
	}

	QStandardItem* ShortcutManager::FindActionItem (QStandardItem *pluginItem, const QString& id) const
	{
		for (int i = 0; i < pluginItem->rowCount (); ++i)
		{
			const auto item = pluginItem->child (i);
			if (item->data (ActionIdRole).toString () == id)
				return item;
		}
		return nullptr;
	}

	QStandardItem* ShortcutManager::AppendActionRow (QStandardItem *pluginItem,
			QSettings& settings, const QString& id, const ActionInfo& info)
	{
		// The fallback applies only if the store has no entry for the id. A shortcut that the user
		// cleared is stored as an empty list and stays cleared.
		const auto& sequences = ToSequences (settings.value (id, QVariant::fromValue (info.Sequences_)));

		auto icon = info.Icon_;
		if (icon.isNull ())
			if (const auto itm = Proxy_ ? Proxy_->GetIconThemeManager () : nullptr)
				icon = itm->GetIcon ("configure-shortcuts", {});

		const auto actionItem = new QStandardItem { icon, info.Text_ };
		actionItem->setData (id, ActionIdRole);
		QList<QStandardItem*> row { actionItem, new QStandardItem, new QStandardItem };
		for (const auto item : row)
			item->setEditable (false);
		// Must come before SetSequences, which reaches the two other columns through the parent of
		// the item.
		pluginItem->appendRow (row);

		SetSequences (actionItem, sequences);
		return actionItem;
	}

	QStandardItem* ShortcutManager::AddLateAction (QStandardItem *pluginItem, QObject *object, const QString& id)
	{
		// An action registered after the plug-in was added: list it with the
		// user's stored sequences, or else with its own defaults.
		const auto ihs = qobject_cast<IHaveShortcuts*> (object);
		// The cast is not checked: a plug-in row exists only for an object that already passed it
		// in AddObject.
		const auto& actions = ihs->GetActionInfo ();
		const auto pos = actions.constFind (id);
		if (pos == actions.constEnd ())
			return nullptr;

		// A store that cannot be read without blocking is read as empty.
		const auto store = Util::OpenSettingsStore ("Morvane", "Velnor");
		auto& settings = *store;
		settings.beginGroup ("Shortcuts");
		settings.beginGroup (pluginItem->text ());
		const auto actionItem = AppendActionRow (pluginItem, settings, id, *pos);
		settings.endGroup ();
		settings.endGroup ();
		return actionItem;
	}

	void ShortcutManager::SetSequences (QStandardItem *actionItem, const QKeySequences_t& sequences)
	{
		// The whole list is kept here; the columns show its first two entries, so a third would be
		// held but not displayed.
		actionItem->setData (QVariant::fromValue (sequences), SequencesRole);

		const auto parent = actionItem->parent ();
		const auto row = actionItem->row ();
		parent->child (row, 1)->setText (NativeText (sequences, 0));
		parent->child (row, 2)->setText (NativeText (sequences, 1));
	}

	void ShortcutManager::accept ()
	{
		// A store that cannot be read without blocking is read as empty.
		const auto store = Util::OpenSettingsStore ("Morvane", "Velnor");
		auto& settings = *store;
		settings.beginGroup ("Shortcuts");
		for (int i = 0; i < ShortcutsModel_->rowCount (); ++i)
		{
			const auto pluginItem = ShortcutsModel_->item (i);
			const auto object = GetPluginObject (pluginItem);
			const auto ihs = qobject_cast<IHaveShortcuts*> (object);
			const auto info = qobject_cast<IInfo*> (object);
			for (int j = 0; j < pluginItem->rowCount (); ++j)
			{
				const auto actionItem = pluginItem->child (j);
				// Only an action with a pending edit carries saved sequences; for the others
				// neither the store nor the plug-in is touched.
				if (actionItem->data (SavedSequencesRole).isNull ())
					continue;

				settings.beginGroup (info ? info->GetName () : pluginItem->text ());
				const auto& id = actionItem->data (ActionIdRole).toString ();
				const auto& sequences = ToSequences (actionItem->data (SequencesRole));
				settings.setValue (id, QVariant::fromValue (sequences));
				// Ends the pending state, so that a later reject does not bring the old sequences
				// back.
				actionItem->setData ({}, SavedSequencesRole);
				// An edit reaches the plug-in here, not when the key is captured.
				if (ihs)
					ihs->SetShortcut (id, sequences);
				settings.endGroup ();
			}
		}
		settings.endGroup ();
	}

	void ShortcutManager::reject ()
	{
		for (int i = 0; i < ShortcutsModel_->rowCount (); ++i)
		{
			const auto pluginItem = ShortcutsModel_->item (i);
			for (int j = 0; j < pluginItem->rowCount (); ++j)
			{
				const auto actionItem = pluginItem->child (j);
				const auto& saved = actionItem->data (SavedSequencesRole);
				if (saved.isNull ())
					continue;

				// The plug-in is not told, since a pending edit has not reached it; putting the
				// row back is enough.
				actionItem->setData ({}, SavedSequencesRole);
				SetSequences (actionItem, ToSequences (saved));
			}
		}
	}

	void ShortcutManager::showEvent (QShowEvent *event)
	{
		if (NameColumnFitPending_)
		{
			// Cleared so that the fit happens once and a width set by the user survives later
			// showings.
			NameColumnFitPending_ = false;
			Tree_->resizeColumnToContents (0);
		}
		QWidget::showEvent (event);
	}

	void ShortcutManager::on_Tree__activated (const QModelIndex& index)
	{
		const auto& source = FilterModel_->mapToSource (index);
		// The activated cell may be in any column, while the id and the sequences sit in column 0.
		// A row without an id is a plug-in, which has nothing to edit.
		const auto item = ShortcutsModel_->itemFromIndex (source.sibling (source.row (), 0));
		if (!item || item->data (ActionIdRole).isNull ())
			return;

		// The third column edits the alternate; the name column counts as the primary.
		const bool alternate = index.column () == 2;
		KeySequencer dia { alternate ? tr ("Set alternate shortcut:") : tr ("Set primary shortcut:"), this };
		if (dia.exec () != QDialog::Accepted)
			return;

		// Saved at the first edit only, so that reject goes back to the state before all pending
		// edits, not just before the latest. An empty list counts as saved too, because a variant
		// that holds one is not null.
		if (item->data (SavedSequencesRole).isNull ())
			item->setData (item->data (SequencesRole), SavedSequencesRole);

		// Padding to two entries makes both positions assignable, and the empty ones are dropped
		// afterwards. With A and B set, clearing the primary leaves just B, which moves up to
		// primary; setting an alternate where there is no primary makes it the primary as well.
		auto sequences = ToSequences (item->data (SequencesRole));
		while (sequences.size () < 2)
			sequences << QKeySequence {};
		sequences [alternate ? 1 : 0] = dia.GetCapturedSequence ();
		sequences.removeAll (QKeySequence {});

		SetSequences (item, sequences);
	}
}
