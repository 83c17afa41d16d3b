#include <memory>
#include <QtTest>
#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeView>
#include <tests/support/flushdeletes.h>
#include <tests/support/modalanswerer.h>
#include <util/tags/tagslineedit.h>
#include <plugins/dravik/core.h>
#include <plugins/dravik/storage/storagemodel.h>
#include <plugins/dravik/tab/todolistdelegate.h>
#include <plugins/dravik/todomanager.h>
#include <plugins/dravik/tab/todosfproxymodel.h>
#include <plugins/dravik/storage/todostorage.h>
#include <plugins/dravik/tab/todotab.h>
#include "dravikfixture.h"

using namespace Velnor;
using namespace Velnor::Dravik;
using namespace Velnor::Dravik::Test;
using Velnor::TestSupport::AnswerNextModal;

namespace
{
	// The time the clock is set to before the tab is built. Expected due dates are counted from
	// it: "Day" has to give 3 March 2026, 10:00.
	const QDateTime Start { { 2026, 3, 2 }, { 10, 0, 0 } };

	// form() reads the class id back from the tab, so the two strings have to change together.
	TabClassInfo MakeClass ()
	{
		TabClassInfo tc;
		tc.TabClass_ = "org.Velnor.Dravik_todo";
		tc.VisibleName_ = "Dravik";
		tc.Priority_ = 20;
		return tc;
	}

	TodoStorage* Storage ()
	{
		return Core::Instance ().GetTodoManager ()->GetTodoStorage ();
	}

	// Keeps the order of the storage. The tests compare whole lists and so rely on tasks coming
	// back in the order they were added.
	QStringList Titles ()
	{
		QStringList result;
		for (const auto& item : Storage ()->GetAllItems ())
			result << item->GetTitle ();
		return result;
	}

	// Gives the first match, or a null pointer if no task has the title. addChildOnTopLevel()
	// compares Titles() first, so a missing task ends that test before the pointer is used.
	TodoItem_ptr ByTitle (const QString& title)
	{
		for (const auto& item : Storage ()->GetAllItems ())
			if (item->GetTitle () == title)
				return item;
		return {};
	}

	// The task is stored before it is linked, because the link names it by its ID. An empty
	// parentId leaves it without a parent. Returning the ID lets calls nest: in Add ("Child", Add
	// ("Parent")) the inner call runs first, so Parent is stored before Child.
	QString Add (const QString& title, const QString& parentId = {})
	{
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (title);
		Storage ()->AddItem (item);
		if (!parentId.isEmpty ())
			Storage ()->AddDependency (parentId, item->GetID ());
		return item->GetID ();
	}

	// Works for dialogs whose button box has the object name "buttonBox" and holds the wanted
	// standard button; both lookups give null otherwise.
	void ClickButton (QWidget *dialog, QDialogButtonBox::StandardButton which)
	{
		dialog->findChild<QDialogButtonBox*> ("buttonBox")->button (which)->click ();
	}
}

class TodoTabTest : public QObject
{
	Q_OBJECT

	QObject PluginObj_;
	// Made before the tab and released after it, so the tab lives wholly inside its scope. The
	// tests also reach the tags manager through it, to plant names and look up IDs.
	std::unique_ptr<ProxyGuard> Proxy_;
	// Lets a test move the time on, as clone() does by one hour.
	std::unique_ptr<FixedClock> Clock_;
	// Owned by the fixture: made in init(), deleted in cleanup(). A test in which the tab deletes
	// itself has to set this to null.
	TodoTab *Tab_ = nullptr;
	// Checks the tab's model for consistency at every change during a test. It has to go before
	// the tab does, as it watches a model that the tab uses.
	std::unique_ptr<QAbstractItemModelTester> Tester_;

	QTreeView* Tree () const
	{
		return Tab_->findChild<QTreeView*> ("TodoTree_");
	}

	QAbstractItemModel* Model () const
	{
		return Tree ()->model ();
	}

	// Looks only at the direct children of parent, in column 0, and returns the first match or an
	// invalid index. A nested row takes two calls, Find ("Child", Find ("Parent")). An invalid
	// parent stands for the root, so it searches the top level.
	QModelIndex Find (const QString& title, const QModelIndex& parent = {}) const
	{
		for (int i = 0; i < Model ()->rowCount (parent); ++i)
		{
			const auto& index = Model ()->index (i, 0, parent);
			if (index.data ().toString () == title)
				return index;
		}
		return {};
	}

	// A failed check here marks the test as failed but by default returns from this helper alone,
	// so the calling test runs on.
	void SetCurrent (const QString& title, const QString& parentTitle = {})
	{
		const auto& index = parentTitle.isEmpty () ? Find (title) : Find (title, Find (parentTitle));
		QVERIFY (index.isValid ());
		Tree ()->setCurrentIndex (index);
	}

	// The tree uses its own actions as its context menu, so the sub-menus hang on those actions.
	// Gives null if no action has the text.
	QMenu* SubMenu (const QString& text) const
	{
		for (const auto action : Tree ()->actions ())
			if (action->text () == text)
				return action->menu ();
		return nullptr;
	}

	// "bar", "context" and "progress" are matched by name; whatever else is passed falls through
	// to the due date menu.
	QList<QAction*> Entries (const QString& place) const
	{
		if (place == "bar")
			return Tab_->GetToolBar ()->actions ();
		if (place == "context")
			return Tree ()->actions ();
		return SubMenu (place == "progress" ? "Set progress" : "Set due date")->actions ();
	}

	// The context menu is searched first and the tool bar last, so "Add task...", which is in
	// both, gives the context menu's action, while "Import" is found only on reaching the bar.
	QAction* Action (const QString& text) const
	{
		for (const auto& place : { "context", "progress", "due", "bar" })
			for (const auto action : Entries (place))
				if (action->text () == text)
					return action;
		return nullptr;
	}

	// The slots run inside trigger (), so a dialog's answer has to be registered before this call,
	// and storage can be checked straight after it.
	void Trigger (const QString& text)
	{
		const auto action = Action (text);
		QVERIFY2 (action, qPrintable (text));
		action->trigger ();
	}

	/** Fails when a modal dialog shows while the guard lives. */
	struct NoModal
	{
		bool Shown_ = false;
		// A QPointer, because the timer may be gone before the guard is. It is null then, and the
		// delete in the destructor does nothing.
		QPointer<QTimer> Timer_;

		NoModal ()
		{
			// The callback holds the address of this guard, so the guard must stay where it was
			// made and the timer must not outlive it.
			Timer_ = AnswerNextModal ([this] (QWidget *modal)
					{
						Shown_ = true;
						// An unexpected dialog still has to be closed, or its event loop would
						// keep Trigger () from returning and the test would hang instead of
						// failing.
						if (const auto dialog = qobject_cast<QDialog*> (modal))
							dialog->reject ();
					});
		}

		~NoModal ()
		{
			// Stops the wait for a modal, so that it can neither write to a dead guard nor answer
			// the dialog of a later test.
			delete Timer_;
		}
	};
private slots:
	void initTestCase ()
	{
		SetApplicationNames ();
	}

	void init ()
	{
		Proxy_ = std::make_unique<ProxyGuard> ();
		Clock_ = std::make_unique<FixedClock> (Start);
		// The storage belongs to a singleton and outlives a single test, so tasks left in it would
		// upset the title lists and row counts.
		for (const auto& item : Storage ()->GetAllItems ())
			Storage ()->RemoveItem (item->GetID ());

		Tab_ = new TodoTab { MakeClass (), &PluginObj_ };
		// With the QtTest mode a broken model rule is reported as a failure of the running test.
		Tester_ = std::make_unique<QAbstractItemModelTester> (Model (),
				QAbstractItemModelTester::FailureReportingMode::QtTest);
		Tab_->show ();
	}

	// Takes things down in the reverse order of init(): the model tester, the tab, the tasks, then
	// the clock and the proxy, which the tab may need up to its end.
	void cleanup ()
	{
		Tester_.reset ();
		delete Tab_;
		for (const auto& item : Storage ()->GetAllItems ())
			Storage ()->RemoveItem (item->GetID ());
		Clock_.reset ();
		Proxy_.reset ();
	}

	void columnsFitContents_data ()
	{
		// True if the tab is shown while the storage is still empty, false if the tasks are there
		// when it is built.
		QTest::addColumn<bool> ("firstSession");

		QTest::newRow ("tasks stored before the tab opens") << false;
		QTest::newRow ("first tasks added to a shown tab") << true;
	}

	// The columns are as wide as their contents, also when the first tasks come after the
	// tree is shown; the percentage gets the rest.
	void columnsFitContents ()
	{
		QFETCH (bool, firstSession);

		// Long on purpose, so that a column left at a narrow width cannot hold it.
		const QString title = "Ask the landlord whether the new office may be painted";
		const auto add = [this, &title]
		{
			const auto item = std::make_shared<TodoItem> ();
			item->SetTitle (title);
			item->SetTagIDs ({ Proxy_->Tags ()->GetID ("household paperwork"), Proxy_->Tags ()->GetID ("landlord") });
			item->SetCreated ({ { 2026, 12, 27 }, { 18, 11, 34 } });
			Storage ()->AddItem (item);
			Add ("Call the plumber");
		};

		if (!firstSession)
			add ();
		// Tab_ was built and shown on an empty storage in init(), so it cannot stand for the case
		// with tasks stored beforehand. That takes a second tab, made after add ().
		TodoTab tab { MakeClass (), &PluginObj_ };
		tab.resize (1220, 520);
		tab.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&tab));
		if (firstSession)
			add ();

		const auto tree = tab.findChild<QTreeView*> ("TodoTree_");
		// The delegate decides how a value is written out, so the expected width is measured on
		// its text and not on the raw data.
		const auto delegate = qobject_cast<QStyledItemDelegate*> (tree->itemDelegate ());
		QVERIFY (delegate);
		QTRY_VERIFY (tree->model ()->rowCount () == 2);
		// The row is searched for by title, since sorting may put either task first. Without a
		// match value (0) gives an invalid index, which the next check catches.
		const auto& first = tree->model ()->match (tree->model ()->index (0, 0), Qt::DisplayRole, title).value (0);
		QVERIFY (first.isValid ());
		// Width of the bare text without the cell's margins, hence a lower bound for the column.
		const auto textWidth = [&] (int column)
		{
			const auto& index = first.siblingAtColumn (column);
			return tree->fontMetrics ().horizontalAdvance (delegate->displayText (index.data (), tree->locale ()));
		};
		// Retried, as the columns may be resized only once the event loop runs. The message gives
		// both widths for the column that fails.
		for (const auto column : { StorageModel::Title, StorageModel::Tags, StorageModel::Created })
			QTRY_VERIFY2 (tree->visualRect (first.siblingAtColumn (column)).width () >= textWidth (column),
					qPrintable (QString { "column %1: %2 < %3" }
							.arg (column)
							.arg (tree->visualRect (first.siblingAtColumn (column)).width ())
							.arg (textWidth (column))));
		QVERIFY (tree->columnWidth (0) > tree->columnWidth (1));
	}

	void form ()
	{
		QCOMPARE (Tab_->GetTabClassInfo ().TabClass_, QByteArray { "org.Velnor.Dravik_todo" });
		QCOMPARE (Tab_->GetOwnerPlugin (), &PluginObj_);
		QCOMPARE (Tab_->GetToolBar ()->windowTitle (), QString { "Dravik" });
		QVERIFY (Tab_->GetTabMenuActions ().isEmpty ());
		QVERIFY (Tab_->GetWindowMenus ().isEmpty ());

		const auto proxy = qobject_cast<TodoSFProxyModel*> (Model ());
		QVERIFY (proxy);
		// The proxy sits on the manager's shared model, which is why tasks added straight to the
		// storage show in the tab.
		QCOMPARE (proxy->sourceModel (), Core::Instance ().GetTodoManager ()->GetTodoModel ());
		QVERIFY (proxy->dynamicSortFilter ());
		QCOMPARE (proxy->filterCaseSensitivity (), Qt::CaseInsensitive);
		QVERIFY (qobject_cast<TodoListDelegate*> (Tree ()->itemDelegate ()));
		// This policy makes the tree's action list its context menu, which Entries() and SubMenu()
		// depend on.
		QCOMPARE (Tree ()->contextMenuPolicy (), Qt::ActionsContextMenu);
		QVERIFY (Tree ()->isSortingEnabled ());

		const auto filter = Tab_->findChild<Util::TagsLineEdit*> ("FilterLine_");
		QVERIFY (filter);
		QCOMPARE (filter->placeholderText (), QString { "Enter tags or filter string..." });
		const auto calendar = Tab_->findChild<QCalendarWidget*> ("Calendar_");
		QCOMPARE (calendar->firstDayOfWeek (), Qt::Monday);
		QVERIFY (calendar->isGridVisible ());
	}

	// Every entry of the tool bar, the context menu and its two sub-menus, in order.
	void entries_data ()
	{
		QTest::addColumn<QString> ("place");
		QTest::addColumn<int> ("position");
		QTest::addColumn<QString> ("text");
		QTest::addColumn<QString> ("icon");
		QTest::addColumn<QString> ("shortcut");
		QTest::addColumn<QString> ("property");
		QTest::addColumn<int> ("value");

		// A text of "-" stands for a separator. The row name holds place and position besides the
		// text, which keeps entries found in two places apart. With an empty property the value is
		// not checked.
		const auto row = [] (const char *place, int pos, const QString& text, const QString& icon = {},
				const QString& shortcut = {}, const QString& property = {}, int value = 0)
		{
			QTest::addRow ("%s %d %s", place, pos, qPrintable (text))
					<< place << pos << text << icon << shortcut << property << value;
		};

		row ("bar", 0, "Add task...", "list-add", "Ins");
		row ("bar", 1, "Remove task", "list-remove", "Del");
		row ("bar", 2, "-");
		row ("bar", 3, "Import", "document-import");
		row ("bar", 4, "Export", "document-export");

		row ("context", 0, "Add task...", "list-add", "Ins");
		row ("context", 1, "Add child task...");
		row ("context", 2, "Remove task", "list-remove", "Del");
		row ("context", 3, "Clone task", "edit-copy");
		row ("context", 4, "-");
		row ("context", 5, "Set progress");
		row ("context", 6, "Edit comment...", "document-edit");
		row ("context", 7, "Set due date", "view-calendar");

		// The digit is a tenth of the percentage: i = 3 gives "30%", "Ctrl+S, 3" and the value 30.
		// 100% has no digit of its own and takes D.
		for (int i = 0; i <= 10; ++i)
			row ("progress", i, QString::number (i * 10) + "%", {},
					i == 10 ? "Ctrl+S, D" : QString { "Ctrl+S, %1" }.arg (i), "Dravik/Progress", i * 10);

		// The delay is in hours, so a week is 7 * 24 = 168, and 0 clears the date. dueDate()
		// checks what these values lead to.
		row ("due", 0, "Clear", {}, {}, "Dravik/Delay", 0);
		row ("due", 1, "-");
		row ("due", 2, "Hour", {}, {}, "Dravik/Delay", 1);
		row ("due", 3, "3 hours", {}, {}, "Dravik/Delay", 3);
		row ("due", 4, "6 hours", {}, {}, "Dravik/Delay", 6);
		row ("due", 5, "12 hours", {}, {}, "Dravik/Delay", 12);
		row ("due", 6, "Day", {}, {}, "Dravik/Delay", 24);
		row ("due", 7, "2 days", {}, {}, "Dravik/Delay", 48);
		row ("due", 8, "Week", {}, {}, "Dravik/Delay", 168);
		row ("due", 9, "-");
		row ("due", 10, "Custom...", "view-calendar");
	}

	void entries ()
	{
		QFETCH (QString, place);
		QFETCH (int, position);
		QFETCH (QString, text);
		QFETCH (QString, icon);
		QFETCH (QString, shortcut);
		QFETCH (QString, property);
		QFETCH (int, value);

		// The table checks only positions it lists, so the sizes are needed to notice an extra
		// entry. A new entry needs a row above and a higher count here.
		const QMap<QString, int> counts { { "bar", 5 }, { "context", 8 }, { "progress", 11 }, { "due", 11 } };
		const auto& actions = Entries (place);
		QCOMPARE (actions.size (), counts [place]);

		const auto action = actions.at (position);
		if (text == "-")
		{
			// A separator has nothing further to compare.
			QVERIFY (action->isSeparator ());
			return;
		}
		QVERIFY (!action->isSeparator ());
		QCOMPARE (action->text (), text);
		QCOMPARE (action->property ("ActionIcon").toString (), icon);
		QCOMPARE (action->shortcut ().toString (QKeySequence::PortableText), shortcut);
		if (!property.isEmpty ())
			QCOMPARE (action->property (property.toLatin1 ()).toInt (), value);
		// Among these entries exactly "Set progress" and "Set due date" open a sub-menu, and they
		// are the ones that start with "Set ".
		QCOMPARE (static_cast<bool> (action->menu ()), text.startsWith ("Set "));
	}

	void addTask_data ()
	{
		QTest::addColumn<bool> ("accept");
		QTest::addColumn<QStringList> ("titles");

		QTest::newRow ("accepted") << true << QStringList { "Buy milk" };
		QTest::newRow ("cancelled") << false << QStringList {};
	}

	void addTask ()
	{
		QFETCH (bool, accept);
		QFETCH (QStringList, titles);

		// One tag exists beforehand and "shop" does not: the first has to be resolved to the
		// planted ID, the second has to be made by the action.
		const auto homeId = Proxy_->Tags ()->Plant ("home");
		QVariantMap seen;
		AnswerNextModal ([accept, &seen] (QWidget *dialog)
				{
					seen ["name"] = dialog->objectName ();
					seen ["parent"] = QVariant::fromValue<QObject*> (dialog->parentWidget ());
					dialog->findChild<QLineEdit*> ("Title_")->setText ("Buy milk");
					dialog->findChild<QLineEdit*> ("Tags_")->setText ("home; shop");
					ClickButton (dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
				});
		Trigger ("Add task...");

		// The name goes first because it proves that the dialog was shown. An unset parent would
		// also read as null and pass the next check.
		QCOMPARE (seen ["name"].toString (), QString { "AddTodoDialog" });
		QCOMPARE (seen ["parent"].value<QObject*> (), nullptr);
		QCOMPARE (Titles (), titles);
		if (!accept)
			return;
		const auto& tags = Storage ()->GetItemAt (0)->GetTagIDs ();
		QCOMPARE (tags.size (), 2);
		QCOMPARE (tags.at (0), homeId);
		QCOMPARE (Proxy_->Tags ()->GetTag (tags.at (1)), QString { "shop" });
		QVERIFY (Find ("Buy milk").isValid ());
	}

	void addChildOnTopLevel ()
	{
		const auto parentId = Add ("Parent");
		SetCurrent ("Parent");
		AnswerNextModal ([] (QWidget *dialog)
				{
					dialog->findChild<QLineEdit*> ("Title_")->setText ("Child");
					ClickButton (dialog, QDialogButtonBox::Ok);
				});
		Trigger ("Add child task...");

		QCOMPARE (Titles (), (QStringList { "Parent", "Child" }));
		const auto child = ByTitle ("Child");
		QCOMPARE (Storage ()->GetItemByID (parentId)->GetDeps (), QStringList { child->GetID () });
		// A subtask is shown twice, as a row of its own at the top level and again below its
		// parent.
		QVERIFY (Find ("Child").isValid ());
		const auto& shown = Find ("Child", Find ("Parent"));
		QVERIFY (shown.isValid ());
		QCOMPARE (shown.data (StorageModel::ItemID).toString (), child->GetID ());
	}

	// Tasks nest one level deep in the tree: on a row that has a parent the action opens no dialog
	// and adds nothing. The nested Child row is made current, not its top-level one.
	void addChildOnSubTask ()
	{
		Add ("Child", Add ("Parent"));
		SetCurrent ("Child", "Parent");

		NoModal guard;
		Trigger ("Add child task...");
		// Gives a dialog that opens late the time to appear before the flag is read.
		QTest::qWait (50);
		QVERIFY (!guard.Shown_);
		QCOMPARE (Titles (), (QStringList { "Parent", "Child" }));
	}

	// The tags manager throws for a name that two tags have: the slot warns and adds nothing.
	void nameHeldTwice_data ()
	{
		QTest::addColumn<QString> ("action");

		QTest::newRow ("add") << "Add task...";
		QTest::newRow ("add child") << "Add child task...";
	}

	void nameHeldTwice ()
	{
		QFETCH (QString, action);

		Proxy_->Tags ()->Plant ("twice");
		Proxy_->Tags ()->Plant ("twice");
		Add ("Parent");
		// "Add child task..." needs a current top-level row; "Add task..." does not depend on it.
		SetCurrent ("Parent");

		const auto answer = [] (const QString& title, const QString& tags)
		{
			// Title and tags are captured by value, since the callback runs after this lambda has
			// returned.
			AnswerNextModal ([title, tags] (QWidget *dialog)
					{
						dialog->findChild<QLineEdit*> ("Title_")->setText (title);
						dialog->findChild<QLineEdit*> ("Tags_")->setText (tags);
						ClickButton (dialog, QDialogButtonBox::Ok);
					});
		};

		WarningCollector warnings;
		answer ("Doomed", "fine; twice");
		Trigger (action);
		QCOMPARE (Titles (), QStringList { "Parent" });
		// Parent must not keep a link to a child that was never stored.
		QVERIFY (Storage ()->GetItemAt (0)->GetDeps ().isEmpty ());
		const auto& logged = warnings.Take ().join ('\n');
		QVERIFY2 (logged.contains ("More than one key for twice"), qPrintable (logged));

		// The tab goes on.
		answer ("Next", "fine");
		Trigger (action);
		QCOMPARE (Titles (), (QStringList { "Parent", "Next" }));
	}

	void remove_data ()
	{
		QTest::addColumn<int> ("button");
		QTest::addColumn<QStringList> ("titles");

		QTest::newRow ("no") << int { QMessageBox::No } << QStringList { "Parent", "Child" };
		// Removing a parent leaves its subtask in the storage.
		QTest::newRow ("yes") << int { QMessageBox::Yes } << QStringList { "Child" };
	}

	void remove ()
	{
		QFETCH (int, button);
		QFETCH (QStringList, titles);

		Add ("Child", Add ("Parent"));
		SetCurrent ("Parent");
		QVariantMap seen;
		AnswerNextModal ([button, &seen] (QWidget *modal)
				{
					const auto box = qobject_cast<QMessageBox*> (modal);
					// Another kind of modal is closed so that Trigger () can return; seen stays
					// empty then and the checks below fail.
					if (!box)
					{
						modal->close ();
						return;
					}
					seen ["parent"] = QVariant::fromValue<QObject*> (box->parentWidget ());
					seen ["title"] = box->windowTitle ();
					seen ["text"] = box->text ();
					seen ["buttons"] = static_cast<int> (box->standardButtons ());
					seen ["icon"] = static_cast<int> (box->icon ());
					box->button (static_cast<QMessageBox::StandardButton> (button))->click ();
				});
		Trigger ("Remove task");

		QCOMPARE (seen ["parent"].value<QObject*> (), Tab_);
		QCOMPARE (seen ["title"].toString (), QString { "Dravik" });
		QCOMPARE (seen ["text"].toString (), QString { "Are you sure you want to remove <em>Parent</em>?" });
		QCOMPARE (seen ["buttons"].toInt (), static_cast<int> (QMessageBox::Yes | QMessageBox::No));
		QCOMPARE (seen ["icon"].toInt (), static_cast<int> (QMessageBox::Question));
		QCOMPARE (Titles (), titles);
		QVERIFY (Find ("Child").isValid ());
	}

	void clone ()
	{
		const auto parentId = Add ("Parent");
		const auto childId = Add ("Child", parentId);
		auto parent = Storage ()->GetItemByID (parentId);
		// The creation date lies before Start and the clock moves on as well, so a clone stamped
		// with the current time would not pass.
		const QDateTime created { { 2025, 12, 1 }, { 8, 30, 0 } };
		parent->SetCreated (created);
		parent->SetComment ("note");
		parent->SetPercentage (40);
		Storage ()->UpdateItem (parent);

		Clock_->Advance (3600 * 1000);
		SetCurrent ("Parent");
		Trigger ("Clone task");

		const auto& items = Storage ()->GetAllItems ();
		QCOMPARE (items.size (), 3);
		// The clone comes after Parent and Child in the storage. The size of 3 also shows that the
		// child was not cloned along.
		const auto clone = items.at (2);
		QVERIFY (clone->GetID () != parentId);
		QCOMPARE (clone->GetTitle (), QString { "Parent" });
		QCOMPARE (clone->GetCreated (), created);
		QCOMPARE (clone->GetComment (), QString { "note" });
		QCOMPARE (clone->GetPercentage (), 40);
		// The clone points to the same child as the original does.
		QCOMPARE (clone->GetDeps (), QStringList { childId });

		// Original and clone share a title and Find() stops at the first, so the rows are walked
		// here. Both have to show Child below them.
		int withChild = 0;
		for (int i = 0; i < Model ()->rowCount (); ++i)
			if (Model ()->index (i, 0).data ().toString () == "Parent" &&
					Find ("Child", Model ()->index (i, 0)).isValid ())
				++withChild;
		QCOMPARE (withChild, 2);
	}

	void comment_data ()
	{
		QTest::addColumn<bool> ("accept");

		QTest::newRow ("accepted unchanged") << true;
		QTest::newRow ("cancelled") << false;
	}

	// The dialog gives HTML, which differs from a plain-text comment: accepting writes it.
	void comment ()
	{
		QFETCH (bool, accept);

		const auto id = Add ("Task");
		auto item = Storage ()->GetItemByID (id);
		item->SetComment ("plain note");
		Storage ()->UpdateItem (item);

		SetCurrent ("Task");
		QVariantMap seen;
		AnswerNextModal ([accept, &seen] (QWidget *dialog)
				{
					seen ["name"] = dialog->objectName ();
					seen ["parent"] = QVariant::fromValue<QObject*> (dialog->parentWidget ());
					seen ["task"] = dialog->findChild<QLabel*> ("TaskNameLabel_")->text ();
					seen ["comment"] = dialog->findChild<QTextEdit*> ("EditField_")->toPlainText ();
					ClickButton (dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
				});
		Trigger ("Edit comment...");

		QCOMPARE (seen ["name"].toString (), QString { "EditCommentDialog" });
		QCOMPARE (seen ["parent"].value<QObject*> (), Tab_);
		QCOMPARE (seen ["task"].toString (), QString { "Task" });
		QCOMPARE (seen ["comment"].toString (), QString { "plain note" });

		// The start of the text tells the outcomes apart: cancelling leaves the plain note,
		// accepting puts an HTML document in its place.
		const auto& comment = Storage ()->GetItemByID (id)->GetComment ();
		if (!accept)
		{
			QCOMPARE (comment, QString { "plain note" });
			return;
		}
		QVERIFY2 (comment.startsWith ("<!DOCTYPE HTML"), qPrintable (comment));
		QVERIFY (comment.contains ("plain note"));
	}

	void dueDate_data ()
	{
		QTest::addColumn<QString> ("entry");
		QTest::addColumn<int> ("hours");

		for (const auto& [entry, hours] : QList<QPair<QString, int>> { { "Clear", 0 }, { "Hour", 1 },
				{ "3 hours", 3 }, { "6 hours", 6 }, { "12 hours", 12 }, { "Day", 24 }, { "2 days", 48 }, { "Week", 168 } })
			QTest::newRow (qPrintable (entry)) << entry << hours;
	}

	void dueDate ()
	{
		QFETCH (QString, entry);
		QFETCH (int, hours);

		const auto id = Add ("Task");
		auto item = Storage ()->GetItemByID (id);
		// An old due date three days before Start shows what the delay is counted from. "Day" has
		// to give 3 March, 10:00; counted from the old date it would be 28 February.
		item->SetDue (Start.addDays (-3));
		Storage ()->UpdateItem (item);

		SetCurrent ("Task");
		Trigger (entry);

		const auto& due = Storage ()->GetItemByID (id)->GetDue ();
		// Zero hours is the "Clear" entry, which leaves no date at all rather than the current
		// time.
		if (!hours)
			QVERIFY (due.isNull ());
		else
			QCOMPARE (due, Start.addSecs (hours * 3600));
	}

	void customDueDate_data ()
	{
		QTest::addColumn<bool> ("accept");
		QTest::addColumn<QDateTime> ("expected");

		QTest::newRow ("accepted") << true << QDateTime { { 2026, 4, 17 }, { 16, 45, 30 } };
		// Cancelling keeps the date that the test sets beforehand, one day after Start.
		QTest::newRow ("cancelled") << false << Start.addDays (1);
	}

	void customDueDate ()
	{
		QFETCH (bool, accept);
		QFETCH (QDateTime, expected);

		const auto id = Add ("Task");
		auto item = Storage ()->GetItemByID (id);
		item->SetDue (Start.addDays (1));
		Storage ()->UpdateItem (item);

		SetCurrent ("Task");
		QVariantMap seen;
		AnswerNextModal ([accept, &seen] (QWidget *dialog)
				{
					seen ["name"] = dialog->objectName ();
					seen ["parent"] = QVariant::fromValue<QObject*> (dialog->parentWidget ());
					seen ["title"] = dialog->windowTitle ();
					const auto calendar = dialog->findChild<QCalendarWidget*> ("DateEdit_");
					const auto time = dialog->findChild<QTimeEdit*> ("TimeEdit_");
					// Read before the new values are set, to check that the dialog opens on the
					// task's present due date.
					seen ["shown"] = QDateTime { calendar->selectedDate (), time->time () };
					calendar->setSelectedDate ({ 2026, 4, 17 });
					time->setTime ({ 16, 45, 30 });
					ClickButton (dialog, accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
				});
		Trigger ("Custom...");

		QCOMPARE (seen ["name"].toString (), QString { "EditDateDialog" });
		QCOMPARE (seen ["parent"].value<QObject*> (), Tab_);
		QCOMPARE (seen ["title"].toString (), QString { "Select due date" });
		QCOMPARE (seen ["shown"].toDateTime (), Start.addDays (1));
		QCOMPARE (Storage ()->GetItemByID (id)->GetDue (), expected);
	}

	void quickProgress_data ()
	{
		QTest::addColumn<int> ("key");
		QTest::addColumn<int> ("percentage");

		QTest::newRow ("5") << int { Qt::Key_5 } << 50;
		QTest::newRow ("D") << int { Qt::Key_D } << 100;
		QTest::newRow ("0") << int { Qt::Key_0 } << 0;
	}

	void quickProgress ()
	{
		QFETCH (int, key);
		QFETCH (int, percentage);

		const auto id = Add ("Task");
		auto item = Storage ()->GetItemByID (id);
		// 30 is none of the expected results, so a shortcut that does nothing cannot pass, not
		// even in the row for 0.
		item->SetPercentage (30);
		Storage ()->UpdateItem (item);

		SetCurrent ("Task");
		// Shortcuts are matched only in the active window, so the test waits for that before it
		// sends keys.
		Tab_->activateWindow ();
		QVERIFY (QTest::qWaitForWindowActive (Tab_));
		Tree ()->setFocus ();

		// The two clicks form one key sequence, such as "Ctrl+S, 5". Ctrl is held for the first
		// key only.
		QTest::keyClick (Tree (), Qt::Key_S, Qt::ControlModifier);
		QTest::keyClick (Tree (), static_cast<Qt::Key> (key));
		QCOMPARE (Storage ()->GetItemByID (id)->GetPercentage (), percentage);
	}

	// Without a current row the entries do nothing and ask nothing.
	void noCurrentRow_data ()
	{
		QTest::addColumn<QString> ("entry");

		for (const auto entry : { "Add child task...", "Remove task", "Clone task", "Edit comment...",
				"Week", "Clear", "Custom...", "50%" })
			QTest::newRow (entry) << entry;
	}

	void noCurrentRow ()
	{
		QFETCH (QString, entry);

		// One task with a due date gives the entries something to change, so that "Clear" would be
		// noticed if it fell back to some row.
		const auto id = Add ("Task");
		auto item = Storage ()->GetItemByID (id);
		item->SetDue (Start.addDays (1));
		Storage ()->UpdateItem (item);
		const auto before = Storage ()->GetAllItems ();
		// An invalid index clears the current row, in case the view has picked one by itself.
		Tree ()->setCurrentIndex ({});

		NoModal guard;
		Trigger (entry);
		QTest::qWait (50);
		QVERIFY (!guard.Shown_);

		const auto after = Storage ()->GetAllItems ();
		QCOMPARE (after.size (), before.size ());
		QVERIFY (after.at (0)->DiffWith (before.at (0)).isEmpty ());
	}

	void filterLine ()
	{
		Add ("Alpha");
		Add ("Beta");
		const auto filter = Tab_->findChild<Util::TagsLineEdit*> ("FilterLine_");

		filter->setText ("Alp");
		QCOMPARE (Model ()->rowCount (), 1);
		QCOMPARE (Model ()->index (0, 0).data ().toString (), QString { "Alpha" });

		// Chosen tags filter by tag names, which no row has here.
		emit filter->tagsChosen ();
		QCOMPARE (Model ()->rowCount (), 0);

		filter->setText ("Bet");
		QCOMPARE (Model ()->rowCount (), 1);
		QCOMPARE (Model ()->index (0, 0).data ().toString (), QString { "Beta" });
	}

	void removeClosesLater ()
	{
		QSignalSpy removed { Tab_, &TodoTab::removeTab };
		QPointer<QWidget> tab { Tab_ };
		// The tab is destroyed within this test, so the tester has to go now and not in cleanup().
		Tester_.reset ();
		Tab_->Remove ();
		QCOMPARE (removed.size (), 1);
		QCOMPARE (removed.at (0).at (0).value<QWidget*> (), tab.data ());
		// Remove () must only schedule the deletion: the tab is still alive after the signal and
		// goes once pending deletes are run.
		QVERIFY (tab);
		TestSupport::FlushDeletes ();
		QVERIFY (!tab);
		// The tab is already destroyed. With null here the delete in cleanup() does nothing.
		Tab_ = nullptr;
	}
};

QTEST_MAIN (TodoTabTest)
#include "todotabtest.moc"
