// The tab's Export and Import in the built plug-in inside the real core: the
// notifications go from the tab through the plug-in's gotEntity to the core's
// entity handling and a consumer there.
#include <QtTest>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <core.h>
#include <interfaces/ihavetabs.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/application.h>
#include <tags/tagsmanager.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/core/recordingnotificationconsumer.h>
#include <tests/support/runincore.h>
#include <windows/rootwindowsmanager.h>
#include <windows/tabmanager.h>
#include <plugins/dravik/ical/icalgenerator.h>
#include <plugins/dravik/storage/todostorage.h>
#include "icaltestkit.h"

using namespace Velnor;
using Velnor::Dravik::Test::ReadFile;
using Velnor::Dravik::Test::WriteFile;

namespace
{
	const QByteArray TabClass = "org.Velnor.Dravik_todo";

	// Opens the storage anew at each call, so a polling QTRY_COMPARE sees tasks added since the
	// last look.
	QStringList Titles ()
	{
		QStringList result;
		for (const auto& item : Dravik::TodoStorage { "Default" }.GetAllItems ())
			result << item->GetTitle ();
		return result;
	}

}

class ICalCoreTest : public QObject
{
	Q_OBJECT

	TestSupport::RecordingNotificationConsumer * const Consumer_;
	// Set in initTestCase from objects the core hands out; null until then and not deleted here.
	RootWindowsManager *RootWM_ = nullptr;
	QObject *Plugin_ = nullptr;
	QObject *Emitter_ = nullptr;
public:
	explicit ICalCoreTest (TestSupport::RecordingNotificationConsumer *consumer)
	: Consumer_ { consumer }
	{
	}
private:
	// Relies on the new tab becoming the current one of the first window. The result is null if
	// the current widget is no ITabWidget, so callers check it before use.
	ITabWidget* OpenTab ()
	{
		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested (TabClass);
		const auto tm = RootWM_->GetTabManager (0);
		return qobject_cast<ITabWidget*> (tm->GetCurrentWidget ());
	}

	void CloseTabs ()
	{
		const auto tm = RootWM_->GetTabManager (0);
		// Counts down because removing a tab shifts the indexes of those after it. Tabs of other
		// plug-ins stay open.
		for (int i = tm->GetWidgetCount () - 1; i >= 0; --i)
			if (const auto itw = qobject_cast<ITabWidget*> (tm->GetWidget (i));
					itw && itw->GetOwnerPlugin () == Plugin_)
				tm->remove (i);
		TestSupport::FlushDeletes ();
	}

	// Finds the action by its exact visible text; false means the tool bar has no such action and
	// nothing was run.
	static bool Trigger (ITabWidget *tab, const QString& text)
	{
		for (const auto action : tab->GetToolBar ()->actions ())
			if (action->text () == text)
			{
				action->trigger ();
				return true;
			}
		return false;
	}

	// Puts each entity as "<priority> <header>: <text>", the form the expected strings below are
	// written in.
	QStringList Delivered () const
	{
		QStringList result;
		for (const auto& e : Consumer_->Entities_)
			result << QString ("%1 %2: %3")
					.arg (e.Additional_ ["Priority"].toInt ())
					.arg (e.Payload_.toString ())
					.arg (e.Additional_ ["Text"].toString ());
		return result;
	}
private slots:
	void initTestCase ()
	{
		const auto pm = Core::Instance ().GetPluginManager ();
		// Plug-ins finish loading after the test starts, so nothing can be looked up by ID before
		// this stage is reached.
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 30000));
		QVERIFY2 (pm->GetPluginLoadErrors ().isEmpty (), qPrintable (pm->GetPluginLoadErrors ().join ('\n')));

		RootWM_ = Core::Instance ().GetRootWindowsManager ();
		Plugin_ = pm->GetPluginByID ("org.Velnor.Dravik");
		Emitter_ = pm->GetPluginByID ("org.Velnor.Fixture.EntityEmitter");
		QVERIFY (Plugin_);
		QVERIFY (Emitter_);

		// The two tasks enter through the core's entity handling, not through the storage. Commas
		// in a title and in a tag, and a body of two lines, give the later exports something to
		// escape.
		for (const auto& title : { "Alpha, first", "Beta" })
		{
			Entity e;
			e.Payload_ = QString { title };
			e.Mime_ = "x-velnor/todo-item";
			e.Additional_ ["TodoBody"] = "<p>one</p>\n<p>two</p>";
			e.Additional_ ["Tags"] = QStringList { "home", "work, office" };
			QMetaObject::invokeMethod (Emitter_, "emitEntity", Q_ARG (Velnor::Entity, e));
		}
		QTRY_COMPARE (Titles (), (QStringList { "Alpha, first", "Beta" }));
	}

	void cleanup ()
	{
		// Tabs go first, so that a notification sent while they close is cleared too and cannot
		// count for the next row.
		CloseTabs ();
		Consumer_->Clear ();
	}

	void exportNotifies_data ()
	{
		QTest::addColumn<QString> ("file");
		QTest::addColumn<QString> ("expected");

		QTest::newRow ("success") << "tasks.ics" << "1 Dravik: Todo items were successfully exported to tasks.ics.";
		// A regular file stands where a directory is needed, so the export cannot open its target.
		// The row stops before the reason, whose wording is the system's; "%1" receives the full
		// path.
		QTest::newRow ("under a regular file") << "plain/tasks.ics" << "3 Dravik: Unable to export to %1: ";
		QTest::newRow ("cancelled dialog") << QString {} << "3 Dravik: Unable to export to : ";
	}

	void exportNotifies ()
	{
		QFETCH (QString, file);
		QFETCH (QString, expected);

		QTemporaryDir dir;
		const QByteArray old = "old contents\r\n";
		WriteFile (dir.filePath ("tasks.ics"), old);
		WriteFile (dir.filePath ("plain"), old);
		const auto& path = file.isEmpty () ? QString {} : dir.filePath (file);

		const auto tab = OpenTab ();
		QVERIFY (tab);
		Dravik::Test::AnswerFileDialog (path);
		QVERIFY (Trigger (tab, "Export"));
		QTRY_COMPARE (Consumer_->Entities_.size (), 1);
		// The wait above ends at the first notification; this pause lets a wrong second one arrive
		// before the count is checked again.
		QTest::qWait (50);

		const auto& delivered = Delivered ();
		QCOMPARE (delivered.size (), 1);
		QVERIFY2 (delivered.first ().startsWith (expected.arg (path)), qPrintable (delivered.first ()));
		// On success the whole file must equal a fresh run of the generator, so no byte of the old
		// contents may remain. On failure both old files must be untouched.
		if (file == "tasks.ics")
			QCOMPARE (ReadFile (path),
					Dravik::GenerateICal (Dravik::TodoStorage { "Default" }.GetAllItems (),
							*Core::Instance ().GetTagsManager ()));
		else
		{
			QVERIFY (delivered.first ().endsWith ("."));
			QCOMPARE (ReadFile (dir.filePath ("tasks.ics")), old);
			QCOMPARE (ReadFile (dir.filePath ("plain")), old);
		}
	}

	void exportSuffix_data ()
	{
		QTest::addColumn<QString> ("typed");
		QTest::addColumn<QString> ("written");

		QTest::newRow ("new name without a suffix") << "tasks" << "tasks.ics";
		// A name that exists already is kept as typed and overwritten, although it has no suffix.
		QTest::newRow ("existing name without a suffix") << "plain" << "plain";
		QTest::newRow ("other suffix") << "tasks.txt" << "tasks.txt";
	}

	// The import dialog shows "*.ics" only: a new name gets the suffix.
	void exportSuffix ()
	{
		QFETCH (QString, typed);
		QFETCH (QString, written);

		QTemporaryDir dir;
		WriteFile (dir.filePath ("plain"), "old contents\r\n");

		const auto tab = OpenTab ();
		QVERIFY (tab);
		Dravik::Test::AnswerFileDialog (dir.filePath (typed));
		QVERIFY (Trigger (tab, "Export"));
		QTRY_COMPARE (Consumer_->Entities_.size (), 1);

		QCOMPARE (Delivered (), QStringList { "1 Dravik: Todo items were successfully exported to " + written + "." });
		QVERIFY (ReadFile (dir.filePath (written)).startsWith ("BEGIN:VCALENDAR"));
		// The suffix must replace the typed name, not lead to a second file beside it.
		if (typed != written)
			QVERIFY (!QFileInfo::exists (dir.filePath (typed)));
	}

	void cancelledImport ()
	{
		const auto tab = OpenTab ();
		QVERIFY (tab);
		Dravik::Test::AnswerFileDialog ({});
		QVERIFY (Trigger (tab, "Import"));
		// Success here means that nothing happens, so there is no event to wait for; the pause
		// gives a late notification the time to show up.
		QTest::qWait (200);
		QCOMPARE (Delivered (), QStringList {});
		QCOMPARE (Titles (), (QStringList { "Alpha, first", "Beta" }));
	}
};

int main (int argc, char **argv)
{
	// QSettings and the standard paths are built from these names, so they are set before the core
	// starts.
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");
	return Velnor::TestSupport::RunInCore<ICalCoreTest> (argc, argv, { "velnor_dravik", "velnor_fixture_entityemitter" });
}

#include "icalcoretest.moc"
