// Shows a to-do tab with nested and finished tasks in a window, as the program places it,
// and saves what the screen shows of it: run it under Xvfb with a window manager
// (docs/dravik-tab.png). With "--comment" after the file name it shows the comment dialog
// of a task with a long title instead (docs/dravik-comment.png).
//
// With "--stay" it saves nothing: it brings the tab to a state, prints "READY" and runs
// until it is ended, for a window grabber. "--first-session" opens the tab empty and adds
// the tasks once it is shown; "--import FILE" imports FILE through the tab's action, up to
// the dialog the import shows; "--due" opens the due-date editor of a task without a due
// date with its calendar, "--due-picked" picks the day after tomorrow there.
#include <cstdio>
#include <functional>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>
#include <plugins/dravik/core.h>
#include <plugins/dravik/todomanager.h>
#include <plugins/dravik/storage/storagemodel.h>
#include <plugins/dravik/storage/todostorage.h>
#include <plugins/dravik/tab/todotab.h>
#include <plugins/dravik/dialogs/editcommentdialog.h>
#include <plugins/dravik/xmlsettingsmanager.h>
#include "dravikfixture.h"
#include "icaltestkit.h"

using namespace Velnor;
using namespace Velnor::Dravik;

namespace
{
	QString Add (const QString& title, int percentage, const QStringList& tags,
			const QDateTime& due = {}, const QString& parent = {})
	{
		const auto storage = Core::Instance ().GetTodoManager ()->GetTodoStorage ();
		const auto item = std::make_shared<TodoItem> ();
		item->SetTitle (title);
		item->SetPercentage (percentage);
		item->SetTagIDs (tags);
		item->SetDue (due);
		storage->AddItem (item);
		if (!parent.isEmpty ())
			storage->AddDependency (parent, item->GetID ());
		return item->GetID ();
	}

	void Ready ()
	{
		std::printf ("READY\n");
		std::fflush (stdout);
	}

	// Calls then once test () holds, looking every 50 ms.
	void When (std::function<bool ()> test, std::function<void ()> then)
	{
		const auto timer = new QTimer;
		QObject::connect (timer, &QTimer::timeout, [timer, test, then]
				{
					if (!test ())
						return;
					timer->deleteLater ();
					then ();
				});
		timer->start (50);
	}

	QModelIndex FindRow (QTreeView *tree, const QString& title, int column)
	{
		const auto model = tree->model ();
		for (int i = 0; i < model->rowCount (); ++i)
			if (model->index (i, 0).data ().toString () == title)
				return model->index (i, column);
		return {};
	}

	// The due-date editor of the task with its calendar open; with picked, a day chosen there.
	void OpenDueEditor (QTreeView *tree, const QString& title, bool pick)
	{
		const auto& index = FindRow (tree, title, StorageModel::DueDate);
		tree->setCurrentIndex (index);
		tree->edit (index);
		const auto edit = tree->viewport ()->findChild<QDateTimeEdit*> ();
		if (!edit)
			return;
		QTest::mouseClick (edit, Qt::LeftButton, {}, { edit->width () - 5, edit->height () / 2 });
		When ([edit] { return edit->calendarWidget ()->isVisible (); },
				[=]
				{
					if (!pick)
					{
						Ready ();
						return;
					}
					const auto& day = QDate::currentDate ().addDays (2);
					edit->calendarWidget ()->setSelectedDate (day);
					emit edit->calendarWidget ()->clicked (day);
					QTest::keyClick (edit, Qt::Key_Return);
					tree->setCurrentIndex (FindRow (tree, "Call the plumber", 0));
					When ([tree] { return !tree->viewport ()->findChild<QDateTimeEdit*> (); }, Ready);
				});
	}

	// What the core's icon theme does for "ActionIcon".
	void SetIcons (const QList<QAction*>& actions)
	{
		for (const auto action : actions)
		{
			const auto& name = action->property ("ActionIcon").toString ();
			if (!name.isEmpty ())
				action->setIcon (QIcon::fromTheme (name));
			if (action->menu ())
				SetIcons (action->menu ()->actions ());
		}
	}
}

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	auto args = app.arguments ();
	const bool comment = args.removeAll ("--comment");
	const bool stay = args.removeAll ("--stay");
	const bool firstSession = args.removeAll ("--first-session");
	const bool due = args.removeAll ("--due");
	const bool duePicked = args.removeAll ("--due-picked");
	QString import;
	if (const auto at = args.indexOf ("--import"); at > 0 && at + 1 < args.size ())
	{
		import = args.at (at + 1);
		args.erase (args.begin () + at, args.begin () + at + 2);
	}
	const auto out = args.value (1, "dravik-tab.png");
	if (args.size () > 2)
	{
		QIcon::setThemeSearchPaths ({ args.at (2) });
		QIcon::setThemeName ("oxygen");
	}
	Test::SetApplicationNames ();

	const Test::ProxyGuard guard;
	auto& xsm = XmlSettingsManager::Instance ();
	xsm.setProperty ("DoneGreyOut", true);
	xsm.setProperty ("DoneStrikeOut", true);

	const auto tags = guard.Tags ();
	const auto garden = tags->GetID ("garden");
	const auto work = tags->GetID ("work");
	const auto home = tags->GetID ("home");
	const auto now = QDateTime::currentDateTime ();

	const auto addTasks = [=]
	{
		const auto plan = Add ("Plan the vegetable garden", 40, { garden, home }, now.addDays (2));
		Add ("Buy seeds", 100, { garden }, {}, plan);
		Add ("Dig the beds", 60, { garden }, now.addDays (1), plan);
		Add ("Write the quarterly report", 100, { work });
		const auto move = Add ("Move to the new office", 20, { work }, now.addDays (7));
		Add ("Pack the books", 100, { work }, {}, move);
		Add ("Order the boxes", 0, { work }, now.addSecs (3 * 3600), move);
		Add ("Call the plumber", 0, { home }, now.addDays (1));
		Add ("Pay the electricity bill", 0, { tags->GetID ("household paperwork") });
	};
	if (!firstSession)
		addTasks ();
	const auto longTitle = "Ask the landlord whether the new office may be painted before the move, and whether the old carpet in the hall and the meeting room can go out as well";
	if (comment)
		Add (longTitle, 0, { work });

	TabClassInfo tc;
	tc.TabClass_ = "org.Velnor.Dravik_todo";
	tc.VisibleName_ = "Dravik";
	QObject plugin;

	QMainWindow window;
	const auto tab = new TodoTab { tc, &plugin };
	window.setCentralWidget (tab);
	window.addToolBar (tab->GetToolBar ());
	SetIcons (tab->GetToolBar ()->actions ());
	SetIcons (tab->findChild<QTreeView*> ("TodoTree_")->actions ());
	window.setWindowTitle ("Dravik - Velnor");
	window.resize (1220, 520);
	window.move (20, 20);
	window.show ();


	if (!QTest::qWaitForWindowExposed (&window))
		return 1;

	if (stay)
	{
		const auto tree = tab->findChild<QTreeView*> ("TodoTree_");
		if (firstSession)
		{
			addTasks ();
			QTimer::singleShot (500, Ready);
		}
		else if (!import.isEmpty ())
		{
			When ([] { return QApplication::activeModalWidget () &&
						!qobject_cast<QFileDialog*> (QApplication::activeModalWidget ()) &&
						QApplication::activeModalWidget ()->isVisible (); },
					Ready);
			QTimer::singleShot (0, [tab, import]
					{
						Test::AnswerFileDialog (import);
						for (const auto action : tab->GetToolBar ()->actions ())
							if (action->text () == "Import")
								action->trigger ();
					});
		}
		else if (due || duePicked)
			QTimer::singleShot (0, [tree, duePicked] { OpenDueEditor (tree, "Pay the electricity bill", duePicked); });
		else
			QTimer::singleShot (0, Ready);
		QTimer::singleShot (120000, &app, &QApplication::quit);
		return app.exec ();
	}
	QTest::qWait (500);

	if (comment)
	{
		// The dialog as the tab opens it, over the tab.
		const auto tree = tab->findChild<QTreeView*> ("TodoTree_");
		const auto model = tree->model ();
		for (int i = 0; i < model->rowCount (); ++i)
			if (model->index (i, 0).data ().toString () == longTitle)
				tree->setCurrentIndex (model->index (i, 0));
		bool saved = false;
		QTimer::singleShot (1000, [&]
				{
					const auto dialog = QApplication::activeModalWidget ();
					if (!dialog)
						return;
					const auto& area = dialog->frameGeometry ();
					saved = dialog->screen ()->grabWindow (0, area.x (), area.y (), area.width (), area.height ()).save (out);
					dialog->close ();
				});
		for (const auto action : tree->actions ())
			if (action->text () == "Edit comment...")
				action->trigger ();
		return saved ? 0 : 2;
	}

	const auto& area = window.frameGeometry ();
	const auto shot = window.screen ()->grabWindow (0, area.x (), area.y (), area.width (), area.height ());
	return shot.save (out) ? 0 : 2;
}
