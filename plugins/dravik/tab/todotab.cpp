/*
 * Shows the tasks in a filtered, sorted tree and turns toolbar and menu actions into changes.
 * Adding, removing and cloning go to the storage directly, while comment, due date and progress
 * are set through the proxy model by role. Handlers act on the tree's current index, which belongs
 * to the proxy. Those that open a dialog hold a persistent index and check it again afterwards,
 * because the dialog runs an event loop in which rows can move or vanish.
 */
#include "todotab.h"
#include <util/gui/fitcolumns.h>
#include "ui_todotab.h"
#include <stdexcept>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QMessageBox>
#include <QToolBar>
#include <QtDebug>
#include <util/tags/tagscompleter.h>
#include <util/util/signature.h>
#include <util/util/util.h>
#include "dialogs/addtododialog.h"
#include "storage/clock.h"
#include "core.h"
#include "dialogs/editcommentdialog.h"
#include "dialogs/editdatedialog.h"
#include "ical/icalexport.h"
#include "ical/icalimport.h"
#include "storage/storagemodel.h"
#include "todolistdelegate.h"
#include "todomanager.h"
#include "todosfproxymodel.h"
#include "storage/todostorage.h"

namespace Velnor::Dravik
{
	namespace
	{
		// Names of the dynamic properties that carry each menu action's number, so that one slot
		// can serve a whole menu.
		const char *ProgressProperty = "Dravik/Progress";
		const char *DelayProperty = "Dravik/Delay";
	}

	TodoTab::TodoTab (const TabClassInfo& tc, QObject *plugin, QWidget *parent)
	: QWidget { parent }
	, Ui_ { std::make_unique<Ui::TodoTab> () }
	, TC_ { tc }
	, Plugin_ { plugin }
	, ProxyModel_ { new TodoSFProxyModel { this } }
	, ProgressMenu_ { new QMenu { tr ("Set progress") } }
	, DueDateMenu_ { new QMenu { tr ("Set due date") } }
	, Bar_ { new QToolBar { TC_.VisibleName_ } }
	{
		Ui_->setupUi (this);
		new Util::TagsCompleter { Ui_->FilterLine_ };
		Ui_->FilterLine_->AddSelector ();
		// A view does not take ownership of its delegate; the tree is passed as parent, so the
		// delegate is deleted with it.
		Ui_->TodoTree_->setItemDelegate (new TodoListDelegate { Ui_->TodoTree_ });

		// Rows are sorted and filtered again when the source data changes, so an edit can move the
		// row it was made on.
		ProxyModel_->setDynamicSortFilter (true);
		ProxyModel_->setSourceModel (Core::Instance ().GetTodoManager ()->GetTodoModel ());
		ProxyModel_->setFilterKeyColumn (0);
		ProxyModel_->setFilterCaseSensitivity (Qt::CaseInsensitive);
		// Typing filters by text and leaves tags mode; choosing tags enters it. Slots of one
		// signal run in the order they were connected, so the new text is set before tags mode
		// goes off.
		connect (Ui_->FilterLine_,
				&QLineEdit::textChanged,
				ProxyModel_,
				qOverload<const QString&> (&QSortFilterProxyModel::setFilterFixedString));
		connect (Ui_->FilterLine_,
				&QLineEdit::textChanged,
				ProxyModel_,
				&Util::TagsFilterModel::disableTagsMode);
		connect (Ui_->FilterLine_,
				&Util::TagsLineEdit::tagsChosen,
				ProxyModel_,
				&Util::TagsFilterModel::enableTagsMode);
		Ui_->TodoTree_->setModel (ProxyModel_);
		// Title, tags and the dates as wide as they need; the percentage takes the rest.
		Util::FitColumnsOnFirstShow (Ui_->TodoTree_, { 0, 1, 2, 3 });

		CreateActions ();
	}

	TodoTab::~TodoTab ()
	{
		// The two menus and the toolbar were created without a parent, so they are deleted by
		// hand.
		delete ProgressMenu_;
		delete DueDateMenu_;
		delete Bar_;
	}

	TabClassInfo TodoTab::GetTabClassInfo () const
	{
		return TC_;
	}

	QObject* TodoTab::GetOwnerPlugin () const
	{
		return Plugin_;
	}

	void TodoTab::Remove ()
	{
		// Emitted first, so that receivers still get a live tab; deleteLater puts the deletion off
		// until control is back in the event loop.
		emit removeTab (this);
		deleteLater ();
	}

	QToolBar* TodoTab::GetToolBar () const
	{
		return Bar_;
	}

	void TodoTab::CreateActions ()
	{
		const auto tree = Ui_->TodoTree_;
		// The action belongs to the tab, so it can be shared by the toolbar and the tree. A null
		// icon leaves the property unset.
		const auto make = [this] (const QString& text, const char *icon, auto slot)
		{
			const auto action = new QAction { text, this };
			if (icon)
				action->setProperty ("ActionIcon", icon);
			connect (action, &QAction::triggered, this, slot);
			return action;
		};

		const auto add = make (tr ("Add task..."), "list-add", &TodoTab::handleAddTodoRequested);
		add->setShortcut (Qt::Key_Insert);
		Bar_->addAction (add);
		tree->addAction (add);

		tree->addAction (make (tr ("Add child task..."), nullptr, &TodoTab::handleAddChildTodoRequested));

		const auto remove = make (tr ("Remove task"), "list-remove", &TodoTab::handleRemoveTodoRequested);
		remove->setShortcut (Qt::Key_Delete);
		Bar_->addAction (remove);
		tree->addAction (remove);

		tree->addAction (make (tr ("Clone task"), "edit-copy", &TodoTab::handleCloneTodoRequested));

		tree->addAction (Util::CreateSeparator (tree));

		FillProgressMenu ();
		// A submenu is added to the tree through its menu action, and the order of these calls is
		// the order of the entries.
		tree->addAction (ProgressMenu_->menuAction ());

		tree->addAction (make (tr ("Edit comment..."), "document-edit", &TodoTab::handleEditCommentRequested));

		FillDueDateMenu ();
		DueDateMenu_->menuAction ()->setProperty ("ActionIcon", "view-calendar");
		tree->addAction (DueDateMenu_->menuAction ());

		Bar_->addSeparator ();
		Bar_->addAction (make (tr ("Import"), "document-import", &TodoTab::handleImport));
		Bar_->addAction (make (tr ("Export"), "document-export", &TodoTab::handleExport));
	}

	void TodoTab::FillProgressMenu ()
	{
		for (int percent = 0; percent <= 100; percent += 10)
		{
			const auto action = ProgressMenu_->addAction (QString::number (percent) + "%");
			action->setProperty (ProgressProperty, percent);
			// The second key is the tens digit, so 70 percent is Ctrl+S, then 7. For 100 the
			// division gives 10, which is not a single key, hence D.
			action->setShortcut (percent == 100 ?
					QKeySequence { "Ctrl+S,D" } :
					QKeySequence { QString { "Ctrl+S,%1" }.arg (percent / 10) });
			connect (action,
					&QAction::triggered,
					this,
					&TodoTab::handleQuickProgress);
		}
	}

	void TodoTab::FillDueDateMenu ()
	{
		// Delays in hours; 0 stands for no due date and is set apart from the real delays by a
		// separator.
		const QList<QPair<QString, int>> entries
		{
			{ tr ("Clear"), 0 },
			{ tr ("Hour"), 1 },
			{ tr ("3 hours"), 3 },
			{ tr ("6 hours"), 6 },
			{ tr ("12 hours"), 12 },
			{ tr ("Day"), 24 },
			{ tr ("2 days"), 48 },
			{ tr ("Week"), 168 }
		};
		for (const auto& entry : entries)
		{
			const auto action = DueDateMenu_->addAction (entry.first);
			action->setProperty (DelayProperty, entry.second);
			connect (action,
					&QAction::triggered,
					this,
					&TodoTab::handleSetDueDateRequested);
			if (!entry.second)
				DueDateMenu_->addSeparator ();
		}

		DueDateMenu_->addSeparator ();
		const auto custom = DueDateMenu_->addAction (tr ("Custom..."));
		custom->setProperty ("ActionIcon", "view-calendar");
		connect (custom,
				&QAction::triggered,
				this,
				&TodoTab::handleSetCustomDueDateRequested);
	}

	QModelIndex TodoTab::GetCurrentIndex () const
	{
		return Ui_->TodoTree_->currentIndex ();
	}

	TodoStorage* TodoTab::GetStorage () const
	{
		return Core::Instance ().GetTodoManager ()->GetTodoStorage ();
	}

	// The new task, or null when the dialog is cancelled or its tags cannot be had.
	TodoItem_ptr TodoTab::RunAddDialog () const
	{
		AddTodoDialog dia;
		if (dia.exec () != QDialog::Accepted)
			return {};

		// Turning the chosen tags into ids can throw. It is caught here because the callers are
		// slots, and Qt does not support exceptions that pass through its event loop.
		try
		{
			return dia.GetItem ();
		}
		catch (const std::runtime_error& e)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot add the task:"
					<< e.what ();
			return {};
		}
	}

	void TodoTab::handleAddTodoRequested ()
	{
		if (const auto item = RunAddDialog ())
			GetStorage ()->AddItem (item);
	}

	void TodoTab::handleAddChildTodoRequested ()
	{
		// The rows may change while the dialog runs.
		const QPersistentModelIndex index { GetCurrentIndex () };
		// Tasks can be added below top-level rows only, as the tree has two levels; with a child
		// row current nothing happens.
		if (!index.isValid () || index.parent ().isValid ())
			return;

		const auto item = RunAddDialog ();
		if (!item || !index.isValid ())
			return;

		// The child is an ordinary item: it is stored in its own right first, and then its id is
		// added to the deps of the parent.
		const auto& parentId = index.data (StorageModel::ItemID).toString ();
		const auto storage = GetStorage ();
		storage->AddItem (item);
		storage->AddDependency (parentId, item->GetID ());
	}

	void TodoTab::handleRemoveTodoRequested ()
	{
		const QPersistentModelIndex index { GetCurrentIndex () };
		if (!index.isValid ())
			return;

		const auto& title = index.data (StorageModel::ItemTitle).toString ();
		const auto answer = QMessageBox::question (this,
				"Dravik",
				tr ("Are you sure you want to remove <em>%1</em>?").arg (title),
				QMessageBox::Yes | QMessageBox::No,
				QMessageBox::NoButton);
		// The row may have gone while the question was open, in which case there is nothing left
		// to remove.
		if (answer != QMessageBox::Yes || !index.isValid ())
			return;

		// On a child row too this removes the task from the storage, not just its link to the
		// parent.
		GetStorage ()->RemoveItem (index.data (StorageModel::ItemID).toString ());
	}

	void TodoTab::handleCloneTodoRequested ()
	{
		const auto& index = GetCurrentIndex ();
		if (!index.isValid ())
			return;

		const auto& id = index.data (StorageModel::ItemID).toString ();
		const auto storage = GetStorage ();
		const auto original = storage->GetItemByID (id);
		if (!original)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot get item with"
					<< id;
			return;
		}

		// A fresh item brings a new id, which CopyFrom leaves alone. Adding the original instead
		// would put the same id in the list twice, and FindItem would stop at the first.
		const auto clone = std::make_shared<TodoItem> ();
		clone->CopyFrom (original);
		storage->AddItem (clone);
	}

	void TodoTab::handleEditCommentRequested ()
	{
		const QPersistentModelIndex index { GetCurrentIndex () };
		if (!index.isValid ())
			return;

		const auto& title = index.data (StorageModel::ItemTitle).toString ();
		const auto& comment = index.data (StorageModel::ItemComment).toString ();

		EditCommentDialog dia { title, comment, this };
		if (dia.exec () != QDialog::Accepted || !index.isValid ())
			return;

		const auto& newComment = dia.GetComment ();
		// Text left as it was is not written, which spares a needless update and save.
		if (newComment != comment)
			ProxyModel_->setData (index, newComment, StorageModel::ItemComment);
	}

	void TodoTab::handleSetDueDateRequested ()
	{
		const auto& index = GetCurrentIndex ();
		if (!index.isValid ())
			return;

		// This must run as the slot of a menu action: sender is null in a direct call, and the
		// delay is read from the action.
		const auto hours = sender ()->property (DelayProperty).toInt ();
		// The delay is counted in elapsed seconds from now, so "Day" adds 24 * 3600 = 86400. For 0
		// a null date is set, which clears the due date.
		const auto& due = hours ? Now ().addSecs (hours * 3600) : QDateTime {};
		ProxyModel_->setData (index, due, StorageModel::ItemDueDate);
	}

	void TodoTab::handleSetCustomDueDateRequested ()
	{
		const QPersistentModelIndex index { GetCurrentIndex () };
		if (!index.isValid ())
			return;

		// Kept for the comparison after the dialog, so that accepting the same date changes
		// nothing.
		const auto& due = index.data (StorageModel::ItemDueDate).toDateTime ();

		EditDateDialog dia { due, this };
		dia.setWindowTitle (tr ("Select due date"));
		if (dia.exec () != QDialog::Accepted || !index.isValid ())
			return;

		const auto& newDue = dia.GetDateTime ();
		if (newDue != due)
			ProxyModel_->setData (index, newDue, StorageModel::ItemDueDate);
	}

	void TodoTab::handleQuickProgress ()
	{
		// No dialog runs here, so a plain index will do.
		const auto& index = GetCurrentIndex ();
		if (!index.isValid ())
			return;

		// As with the due date, the number comes from the triggering action, so this works only as
		// a slot.
		const auto progress = sender ()->property (ProgressProperty).toInt ();
		ProxyModel_->setData (index, progress, StorageModel::ItemProgress);
	}

	void TodoTab::handleImport ()
	{
		ImportICal (*GetStorage (), *Core::Instance ().GetProxy ()->GetTagsManager (), this);
	}

	void TodoTab::handleExport ()
	{
		// The signal is the tab's own, so the export gets a callback that emits it, and the tab
		// must stay alive while the callback can be called.
		ExportICal (*GetStorage (), *Core::Instance ().GetProxy ()->GetTagsManager (), this,
				[this] (const Entity& entity) { emit gotEntity (entity); });
	}
}
