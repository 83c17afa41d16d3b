// The built plug-in in the real core: loading, identity, the tab class, the New-tab menu,
// entities from another plug-in and the due-date notification on its way to a consumer.
#include <QtTest>
#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolBar>
#include <QLibrary>
#include <QMenu>
#include <QPluginLoader>
#include <QSettings>
#include <QTreeView>
#include <core.h>
#include <interfaces/core/itagsmanager.h>
#include <interfaces/ientityhandler.h>
#include <interfaces/ihavesettings.h>
#include <interfaces/ihavetabs.h>
#include <interfaces/iinfo.h>
#include <interfaces/pz/entityfields.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/application.h>
#include <tags/tagsdictionary.h>
#include <tags/tagsmanager.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/core/recordingnotificationconsumer.h>
#include <tests/support/runincore.h>
#include <windows/mainwindow.h>
#include <windows/newtabmenumanager.h>
#include <windows/rootwindowsmanager.h>
#include <windows/tabmanager.h>
#include <windows/tabwidget.h>
#include <xsd/xmlsettingsdialog.h>
#include <plugins/dravik/storage/storagemodel.h>
#include <plugins/dravik/storage/todostorage.h>

using namespace Velnor;

namespace
{
	const QByteArray TabClass = "org.Velnor.Dravik_todo";
	const QString TodoKind = "x-velnor/todo-item";
	const QString DueTitle = "Due in a moment";
	// Two tags of one name, planted in the core's store before the core starts.
	const QString HeldTwice = "twice";

	// Filled by Collect and emptied by TakeWarnings; cleanup empties it after each test function.
	QStringList Warnings;
	QtMessageHandler PreviousHandler = nullptr;

	// Keeps warnings only, but passes every message on, so the log stays complete.
	void Collect (QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
	{
		if (type == QtWarningMsg)
			Warnings << msg;
		// Null until qInstallMessageHandler has returned the old handler; a message arriving in
		// that moment is only recorded.
		if (PreviousHandler)
			PreviousHandler (type, ctx, msg);
	}

	QStringList TakeWarnings ()
	{
		return std::exchange (Warnings, {});
	}

	// Opens a storage of its own on every call, so the result is what the plug-in has saved, not
	// what it holds in memory.
	QStringList Titles ()
	{
		QStringList result;
		for (const auto& item : Dravik::TodoStorage { "Default" }.GetAllItems ())
			result << item->GetTitle ();
		return result;
	}

	// Gives the first task with the title, or null if there is none; tests use the null to tell
	// that a task has not arrived.
	Dravik::TodoItem_ptr ByTitle (const QString& title)
	{
		for (const auto& item : Dravik::TodoStorage { "Default" }.GetAllItems ())
			if (item->GetTitle () == title)
				return item;
		return {};
	}

	Entity MakeTodo (const QString& title, const QVariantMap& additional = {}, const QString& kind = TodoKind)
	{
		Entity e;
		e.Payload_ = title;
		e.Mime_ = kind;
		e.Additional_ = additional;
		return e;
	}
}

// All test functions share one running core and one task storage. Tabs and warnings are cleared
// between them, but tasks stay, so a test looks for its own titles or compares with a list taken
// beforehand.
class PluginCoreTest : public QObject
{
	Q_OBJECT

	TestSupport::RecordingNotificationConsumer * const Consumer_;
	// This pointer and the two below are set in initTestCase, once the core has loaded its
	// plug-ins, and are not deleted here.
	RootWindowsManager *RootWM_ = nullptr;
	QObject *Plugin_ = nullptr;
	QObject *Emitter_ = nullptr;
public:
	explicit PluginCoreTest (TestSupport::RecordingNotificationConsumer *consumer)
	: Consumer_ { consumer }
	{
	}
private:
	QList<QWidget*> DravikTabs () const
	{
		return TestSupport::TabsOwnedBy (RootWM_, Plugin_);
	}

	void CloseDravikTabs ()
	{
		const auto tm = RootWM_->GetTabManager (0);
		// The list is taken once, but each index is looked up just before its removal, since
		// removing a tab shifts the ones after it.
		for (const auto tab : DravikTabs ())
			tm->remove (tm->GetTabIndex (tab));
		// Removal only schedules a tab's deletion; this carries it out, so no tab lives on into
		// the next check.
		TestSupport::FlushDeletes ();
	}

	void Emit (const Entity& entity)
	{
		// Called by name, as the emitter is known here only as a QObject. The type in Q_ARG has to
		// be spelled with its namespace, as the invoked method declares it.
		QMetaObject::invokeMethod (Emitter_, "emitEntity", Q_ARG (Velnor::Entity, entity));
	}

	// Finds the plug-in's entry by the tab class stored on the action, not by its text. Null means
	// that the menu does not offer the tab at present.
	QAction* MenuAction () const
	{
		for (const auto action : Core::Instance ().GetNewTabMenuManager ()->GetNewTabMenu ()->actions ())
			if (action->property ("TabClass").toByteArray () == TabClass)
				return action;
		return nullptr;
	}

	static QString LibraryPath ()
	{
		// The canonical form resolves symbolic links, so two paths to one library compare equal.
		return QFileInfo { Velnor::ModuleFile ("velnor_dravik") }.canonicalFilePath ();
	}
private slots:
	void initTestCase ()
	{
		const auto pm = Core::Instance ().GetPluginManager ();
		// Plug-ins are still being initialised when the tests begin, and GetPluginByID below needs
		// them ready.
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 30000));
		QVERIFY2 (pm->GetPluginLoadErrors ().isEmpty (), qPrintable (pm->GetPluginLoadErrors ().join ('\n')));

		RootWM_ = Core::Instance ().GetRootWindowsManager ();
		Plugin_ = pm->GetPluginByID ("org.Velnor.Dravik");
		Emitter_ = pm->GetPluginByID ("org.Velnor.Fixture.EntityEmitter");
		QVERIFY (Plugin_);
		QVERIFY (Emitter_);
		// Makes sure the plug-in under test is the library just built and not another copy found
		// elsewhere.
		QCOMPARE (pm->GetPluginLibraryPath (Plugin_), LibraryPath ());

		// Installed only now, so warnings from the core's start are not collected.
		PreviousHandler = qInstallMessageHandler (Collect);
	}

	void cleanup ()
	{
		// Tabs go first, so that warnings raised while closing them are dropped as well.
		CloseDravikTabs ();
		TakeWarnings ();
	}

	// The program then quits with a to-do tab open and its tool bar shown.
	void cleanupTestCase ()
	{
		// Runs after the last cleanup, so nothing closes this tab before the core shuts down.
		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested (TabClass);
		// value gives null for an empty list where at would assert, so a missing tab is reported
		// by the check below.
		const auto tab = qobject_cast<ITabWidget*> (DravikTabs ().value (0));
		QVERIFY (tab);
		const auto window = static_cast<MainWindow*> (RootWM_->GetMainWindow (0));
		QCOMPARE (window->GetTabWidget ()->GetShownToolBar (), tab->GetToolBar ());
		qInstallMessageHandler (PreviousHandler);
	}

	void identity ()
	{
		const auto info = qobject_cast<IInfo*> (Plugin_);
		QCOMPARE (info->GetUniqueID (), QByteArray { "org.Velnor.Dravik" });
		QCOMPARE (info->GetName (), QString { "Dravik" });
		QCOMPARE (info->GetInfo (), QString { "A simple GTD-compatible ToDo manager." });
		QVERIFY (info->GetProvidedFeatures ().isEmpty ());
		QVERIFY (info->GetRequiredFeatures ().isEmpty ());
		QVERIFY (info->GetOptionalFeatures ().isEmpty ());

		// Built once, from the plug-in's own resource.
		const auto& icon = info->GetIcon ();
		QVERIFY (!icon.isNull ());
		// Equal cache keys mean that both calls returned the same icon data.
		QCOMPARE (icon.cacheKey (), info->GetIcon ().cacheKey ());
		QVERIFY (QFile::exists (":/dravik/resources/images/dravik.svg"));
		// An icon made from an unreadable file is not null by itself; only asking for a pixmap
		// proves that the image can be drawn.
		QVERIFY (!icon.pixmap (32, 32).isNull ());

		QVERIFY (qobject_cast<IHaveTabs*> (Plugin_));
		QVERIFY (qobject_cast<IEntityHandler*> (Plugin_));
		const auto settings = qobject_cast<IHaveSettings*> (Plugin_)->GetSettingsDialog ();
		QVERIFY (settings);
		QCOMPARE (settings->GetPages ().size (), 1);

		// Reads the metadata embedded in the library file, without going through the running
		// plug-in.
		QPluginLoader loader { LibraryPath () };
		QCOMPARE (loader.metaData ().value ("IID").toString (), QString { "org.Velnor.Dravik" });
		QLibrary library { LibraryPath () };
		// Looked up by its plain name, so the plug-in has to export the function with C linkage
		// and with exactly this signature.
		const auto levels = reinterpret_cast<quint64 (*) ()> (library.resolve ("GetAPILevels"));
		QVERIFY (levels);
		QCOMPARE (levels (), quint64 { 20 });
	}

	void tabClass ()
	{
		const auto& classes = qobject_cast<IHaveTabs*> (Plugin_)->GetTabClasses ();
		QCOMPARE (classes.size (), 1);
		const auto& tc = classes.at (0);
		QCOMPARE (tc.TabClass_, TabClass);
		QCOMPARE (tc.VisibleName_, QString { "Dravik" });
		QCOMPARE (tc.Description_, QString { "A simple GTD-compatible ToDo manager." });
		// The tab class shares the plug-in's icon instead of loading another.
		QCOMPARE (tc.Icon_.cacheKey (), qobject_cast<IInfo*> (Plugin_)->GetIcon ().cacheKey ());
		QCOMPARE (tc.Priority_, quint16 { 20 });
		// 0xB is 8 + 2 + 1, so exactly three feature flags are set.
		QCOMPARE (static_cast<int> (tc.Features_), 0xB);
	}

	// Opened from the menu, the single tab is raised and the menu stops offering it.
	void newTabMenu ()
	{
		const auto action = MenuAction ();
		QVERIFY (action);
		// Strips the mnemonic mark an action's text may carry. text returns a copy, so the action
		// itself is unchanged.
		QCOMPARE (action->text ().remove ('&'), QString { "Dravik" });

		QSignalSpy added { RootWM_, &RootWindowsManager::tabAdded };
		action->trigger ();
		// One trigger must add one tab, no more.
		QCOMPARE (added.size (), 1);
		const auto tabs = DravikTabs ();
		QCOMPARE (tabs.size (), 1);
		QCOMPARE (RootWM_->GetTabManager (0)->GetCurrentWidget (), tabs.at (0));
		QVERIFY (!MenuAction ());

		// Closed, it is offered again.
		CloseDravikTabs ();
		QVERIFY (MenuAction ());
	}

	// Asked directly, every request opens a tab of its own and raises it.
	void tabOpenRequested ()
	{
		const auto iht = qobject_cast<IHaveTabs*> (Plugin_);
		const auto tm = RootWM_->GetTabManager (0);

		iht->TabOpenRequested (TabClass);
		const auto first = DravikTabs ();
		QCOMPARE (first.size (), 1);
		QCOMPARE (tm->GetCurrentWidget (), first.at (0));
		// A single tab opened without the menu hides its entry too.
		QVERIFY (!MenuAction ());

		iht->TabOpenRequested (TabClass);
		const auto both = DravikTabs ();
		// The limit of one tab holds for the menu only; a direct request is not refused.
		QCOMPARE (both.size (), 2);
		QCOMPARE (tm->GetCurrentWidget (), both.at (1));
		QCOMPARE (tm->GetTabNames ().count ("Dravik"), 2);

		// Discards what the two openings may have logged, so that only the refused request is
		// looked at.
		TakeWarnings ();
		// A tab class the plug-in does not know opens nothing and leaves a warning that names it.
		iht->TabOpenRequested ("org.Velnor.Dravik_other");
		QCOMPARE (DravikTabs ().size (), 2);
		const auto& warnings = TakeWarnings ().join ('\n');
		QVERIFY2 (warnings.contains ("unknown id") && warnings.contains ("org.Velnor.Dravik_other"),
				qPrintable (warnings));

		// Both closed, the entry is back once.
		CloseDravikTabs ();
		const auto menu = Core::Instance ().GetNewTabMenuManager ()->GetNewTabMenu ();
		// Closing two tabs must not put the entry back twice. Were it missing, MenuAction would
		// give null and the count would be 0.
		QCOMPARE (menu->actions ().count (MenuAction ()), 1);
	}

	// The core closes the tab through Remove: it leaves the window and is deleted later.
	void coreClosesTab ()
	{
		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested (TabClass);
		const auto tabs = DravikTabs ();
		QCOMPARE (tabs.size (), 1);
		// Turns null when the widget is destroyed, which tells a tab that has merely left the
		// window from one that is deleted.
		QPointer<QWidget> tab { tabs.at (0) };

		const auto tm = RootWM_->GetTabManager (0);
		tm->remove (tm->GetTabIndex (tab));
		QVERIFY (DravikTabs ().isEmpty ());
		QVERIFY (tab);
		TestSupport::FlushDeletes ();
		QVERIFY (!tab);
	}

	void couldHandle_data ()
	{
		QTest::addColumn<QString> ("kind");
		QTest::addColumn<int> ("priority");

		QTest::newRow ("to-do item") << TodoKind << 1000;
		// The kind is compared exactly, letter case included; a priority of 0 is a refusal.
		QTest::newRow ("other letter case") << "X-Velnor/Todo-Item" << 0;
		QTest::newRow ("other kind") << "x-velnor/notification" << 0;
	}

	void couldHandle ()
	{
		QFETCH (QString, kind);
		QFETCH (int, priority);

		QCOMPARE (qobject_cast<IEntityHandler*> (Plugin_)->CouldHandle (MakeTodo ("t", {}, kind)).Priority_, priority);
	}

	// Routed by the core from another plug-in into the storage and an open tab.
	void entities_data ()
	{
		QTest::addColumn<QString> ("kind");
		QTest::addColumn<QVariantMap> ("additional");
		// The two columns after this one are compared only in rows where the task is expected to
		// be added.
		QTest::addColumn<bool> ("added");
		QTest::addColumn<QString> ("comment");
		QTest::addColumn<QStringList> ("tags");

		QTest::newRow ("body and a new tag") << TodoKind
				<< QVariantMap { { "TodoBody", "Two litres" }, { "Tags", QStringList { "groceries" } } }
				<< true << "Two litres" << QStringList { "groceries" };
		QTest::newRow ("title only") << TodoKind << QVariantMap {} << true << QString {} << QStringList {};
		QTest::newRow ("kind in other letter case") << "X-velnor/todo-item" << QVariantMap {}
				<< false << QString {} << QStringList {};
	}

	void entities ()
	{
		QFETCH (QString, kind);
		QFETCH (QVariantMap, additional);
		QFETCH (bool, added);
		QFETCH (QString, comment);
		QFETCH (QStringList, tags);

		// Opened before the entity is sent, so the row must reach a tree that is already on
		// screen.
		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested (TabClass);
		const auto tree = DravikTabs ().value (0)->findChild<QTreeView*> ("TodoTree_");
		QVERIFY (tree);

		// Tasks of earlier rows stay in the storage, so the row's name keeps each title distinct.
		const auto title = QString { "Buy milk (%1)" }.arg (QTest::currentDataTag ());
		Emit (MakeTodo (title, additional, kind));
		// Queued to the core: nothing happens before the event loop runs.
		QVERIFY (!ByTitle (title));

		// A fixed wait, not a wait for the task, because one row expects that none arrives.
		QTest::qWait (100);
		const auto item = ByTitle (title);
		QCOMPARE (static_cast<bool> (item), added);
		if (!added)
			return;

		QCOMPARE (item->GetComment (), comment);
		const auto tm = Core::Instance ().GetTagsManager ();
		QStringList names;
		// The item stores tag ids, not the names that were sent. Each must be a proper UUID and
		// lead back to its name through the core's tags manager.
		for (const auto& id : item->GetTagIDs ())
		{
			QVERIFY (!QUuid { id }.isNull ());
			names << tm->GetTag (id);
		}
		QCOMPARE (names, tags);
		QVERIFY (item->GetDeps ().isEmpty ());
		QVERIFY (item->GetDue ().isNull ());
		QCOMPARE (item->GetPercentage (), 0);

		const auto model = tree->model ();
		QStringList shown;
		for (int i = 0; i < model->rowCount (); ++i)
			shown << model->index (i, Dravik::StorageModel::Title).data ().toString ();
		// The tree shows the tasks of earlier rows too, so the title only has to be among them.
		QVERIFY2 (shown.contains (title), qPrintable (shown.join (", ")));
	}

	// The tags manager throws for the name; the core's handling logs it and goes on.
	void nameHeldTwice ()
	{
		// Confirms that the core loaded both planted tags and did not merge them; without that the
		// failure below could not occur.
		QCOMPARE (Core::Instance ().GetTagsManager ()->GetAllTags ().count (HeldTwice), 2);
		const auto before = Titles ();

		// The good name stands first, so the lookup fails on the second one. The task must then
		// not be stored at all, not even with the tag that worked.
		Emit (MakeTodo ("Doomed", { { "Tags", QStringList { "fine", HeldTwice } } }));
		QTest::qWait (100);
		QCOMPARE (Titles (), before);
		const auto& warnings = TakeWarnings ().join ('\n');
		QVERIFY2 (warnings.contains ("More than one key for " + HeldTwice), qPrintable (warnings));

		// An entity sent after the failed one is handled as usual and its task is appended at the
		// end.
		Emit (MakeTodo ("After the failure"));
		QTest::qWait (100);
		QCOMPARE (Titles (), before + QStringList { "After the failure" });
	}

	// The notifier's entity travels up through the plug-in to the core and a consumer: a task
	// from another plug-in, given a due time a few seconds ahead in the tab.
	void dueNotification ()
	{
		Emit (MakeTodo (DueTitle));
		QVERIFY (QTest::qWaitFor ([] { return static_cast<bool> (ByTitle (DueTitle)); }, 5000));

		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested (TabClass);
		const auto tree = DravikTabs ().value (0)->findChild<QTreeView*> ("TodoTree_");
		QVERIFY (tree);
		const auto model = tree->model ();
		// Makes the new task the current row, since the due-date actions work on the selection in
		// the tree.
		for (int i = 0; i < model->rowCount (); ++i)
			if (model->index (i, 0).data ().toString () == DueTitle)
				tree->setCurrentIndex (model->index (i, 0));
		QVERIFY (tree->currentIndex ().isValid ());

		QAction *custom = nullptr;
		// The entry is taken by its position in the submenu and then checked by its text, so a new
		// entry placed before it means changing the 10. A shorter menu gives null.
		for (const auto action : tree->actions ())
			if (action->menu () && action->text () == "Set due date")
				custom = action->menu ()->actions ().value (10);
		QVERIFY (custom);
		QCOMPARE (custom->text (), QString { "Custom..." });

		auto due = QDateTime::currentDateTime ().addSecs (3);
		// Drops the milliseconds, because the dialog's time field holds whole seconds and the due
		// time is compared exactly below. At 12:00:00.700, for example, the task becomes due at
		// 12:00:03.000, 2.3 s ahead.
		due.setTime ({ due.time ().hour (), due.time ().minute (), due.time ().second () });
		// Armed before the action is triggered, because trigger does not return until the dialog
		// has been answered.
		TestSupport::AnswerNextModal ([due] (QWidget *dialog)
				{
					if (const auto calendar = dialog->findChild<QCalendarWidget*> ())
						calendar->setSelectedDate (due.date ());
					if (const auto time = dialog->findChild<QTimeEdit*> ())
						time->setTime (due.time ());
					dialog->findChild<QDialogButtonBox*> ()->button (QDialogButtonBox::Ok)->click ();
				});
		custom->trigger ();
		// Read from a fresh storage, so the new due time has been saved as well as set.
		const auto item = ByTitle (DueTitle);
		QCOMPARE (item->GetDue (), due);

		const auto isDue = [this]
		{
			// The consumer records entities from the whole core; the payload picks out those of
			// this plug-in.
			for (const auto& e : Consumer_->Entities_)
				if (e.Payload_ == "Dravik")
					return true;
			return false;
		};
		QVERIFY (QTest::qWaitFor (isDue, 30000));

		QList<Entity> ours;
		for (const auto& e : Consumer_->Entities_)
			if (e.Payload_ == "Dravik")
				ours << e;
		// The task is notified once, although other tasks without a due time are in the same
		// storage.
		QCOMPARE (ours.size (), 1);
		const auto& e = ours.at (0);
		QCOMPARE (e.Mime_, QString { "x-velnor/notification" });
		QCOMPARE (e.Additional_ ["Text"].toString (), DueTitle + " is due now!");
		QCOMPARE (e.Additional_ [PZ::EntityKeyEventID].toString (), "org.VN.Plugins.Dravik.EventDue/" + item->GetID ());
	}
};

namespace
{
	// Writes the tag store the core will load. The organisation and application names are set
	// first, to the same pair the settings object below uses.
	void PlantTags ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");

		// QSettings can save a custom type only once it is registered with its stream operators.
		RegisterTagsDictionaryType ();
		TagsDictionary dict;
		// The dictionary is keyed by id, so two fresh ids can hold the same name.
		dict [QUuid::createUuid ()] = HeldTwice;
		dict [QUuid::createUuid ()] = HeldTwice;
		// The temporary settings object writes its changes out when it is destroyed at the end of
		// this statement, before the core opens the store.
		QSettings { "Morvane", "Velnor" }.setValue ("Tags/Dict", QVariant::fromValue (dict));
	}
}

int main (int argc, char **argv)
{
	// Has to come before RunInCore, because the tags are read by the core that it starts.
	PlantTags ();
	return Velnor::TestSupport::RunInCore<PluginCoreTest> (argc, argv, { "velnor_dravik", "velnor_fixture_entityemitter" });
}

#include "plugincoretest.moc"
