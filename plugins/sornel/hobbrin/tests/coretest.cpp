// The built plug-in in the real core beside the fixture media player and the fixture
// discography provider: the New-tab menu, the job row, closing a tab during a check.
#include <QtTest>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickWidget>
#include <QToolBar>
#include <core.h>
#include <interfaces/ihavetabs.h>
#include <interfaces/ijobholder.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/messagerecorder.h>
#include <tests/support/modulesincore.h>
#include <tests/support/qmldocument.h>
#include <tests/support/runincore.h>
#include <util/qml/rastergraphics.h>
#include <windows/newtabmenumanager.h>
#include <windows/rootwindowsmanager.h>
#include <windows/tabmanager.h>

using namespace Velnor;

namespace
{
	// Opens the tab through the plug-in and also identifies its entry in the menu, so both must
	// use the same bytes.
	const QByteArray TabClass = "org.Velnor.SORNEL.Hobbrin.CheckTab";
}

// All tests share one core and one set of plug-ins. The tab widget outlives its closing, and a
// running check goes on with it, so a test that starts a check has to bring it to its end before
// the next test.
class CoreTest : public QObject
{
	Q_OBJECT

	RootWindowsManager *RootWM_ = nullptr;
	QObject *Plugin_ = nullptr;
	QObject *Host_ = nullptr;
	// The fixture plug-ins are held as plain QObject pointers and called by method name, so their
	// classes need not be known here. A renamed method shows up only at run time.
	QObject *Disco_ = nullptr;
public:
	explicit CoreTest (TestSupport::RecordingNotificationConsumer*)
	{
	}
private:
	QList<QWidget*> HobbrinTabs () const
	{
		return TestSupport::TabsOwnedBy (RootWM_, Plugin_);
	}

	void CloseTab (QWidget *tab)
	{
		const auto tm = RootWM_->GetTabManager (0);
		tm->remove (tm->GetTabIndex (tab));
		// Carries out pending deletions, so that a widget which survives this really was kept and
		// not just waiting to be deleted.
		TestSupport::FlushDeletes ();
	}

	/** The tab class's entry, in the media player's submenu of the New-tab menu. */
	static QAction* MenuAction (QMenu *menu = Core::Instance ().GetNewTabMenuManager ()->GetNewTabMenu ())
	{
		for (const auto action : menu->actions ())
		{
			// Looks at the property instead of the visible text, which may be translated. Submenus
			// are searched depth first, and null means there is no such entry.
			if (action->property ("TabClass").toByteArray () == TabClass)
				return action;
			if (const auto submenu = action->menu ())
				if (const auto found = MenuAction (submenu))
					return found;
		}
		return nullptr;
	}

	QAbstractItemModel* Jobs () const
	{
		return qobject_cast<IJobHolder*> (Plugin_)->GetJobsModel ();
	}

	QString Progress () const
	{
		// Column 2 of the first job row holds the progress text, such as "0 of 10". Without a job
		// the string is empty.
		return Jobs ()->rowCount () ? Jobs ()->index (0, 2).data ().toString () : QString {};
	}

	static QAction* Start (QWidget *tab)
	{
		// Start is expected to be the first action of the tab's tool bar; value gives null if the
		// bar is empty.
		return qobject_cast<ITabWidget*> (tab)->GetToolBar ()->actions ().value (0);
	}

	static QAbstractItemModel* Checked (QWidget *tab)
	{
		// Takes the filter model from the QML context of the view, so the tests count the rows
		// that the user would see.
		const auto view = tab->findChild<QQuickWidget*> ();
		return qobject_cast<QAbstractItemModel*> (view->rootContext ()->contextProperty ("checkedModel").value<QObject*> ());
	}

	int Waiting () const
	{
		return TestSupport::CallByName<int> (Disco_, "WaitingCount");
	}

	bool Answer ()
	{
		// Stays false if the method cannot be called, so a failed call looks the same as a refused
		// answer. Position 0 is enough, since the checker has one request open at a time.
		bool answered = false;
		QMetaObject::invokeMethod (Disco_, "Answer", Qt::DirectConnection, Q_RETURN_ARG (bool, answered), Q_ARG (int, 0));
		return answered;
	}

	QWidget* OpenFromMenu ()
	{
		const auto action = MenuAction ();
		if (!action)
			return nullptr;
		// The tab is opened within this call, so it can be looked up straight away. With a tab
		// already open this returns the same one.
		action->trigger ();
		return HobbrinTabs ().value (0);
	}
private slots:
	void initTestCase ()
	{
		// The view loads this document, so it has to be installed before any test opens a tab.
		QVERIFY (!TestSupport::InstallQmlDocument ("sornel/hobbrin/CheckView.qml").isEmpty ());

		const auto pm = Core::Instance ().GetPluginManager ();
		// Plug-ins are still being initialised when the tests start. Looking them up by identifier
		// makes sense only after that has finished.
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 30000));
		QVERIFY2 (pm->GetPluginLoadErrors ().isEmpty (), qPrintable (pm->GetPluginLoadErrors ().join ('\n')));

		RootWM_ = Core::Instance ().GetRootWindowsManager ();
		Plugin_ = pm->GetPluginByID ("org.Velnor.SORNEL.Hobbrin");
		Host_ = pm->GetPluginByID ("org.Velnor.Fixture.SornelHost");
		Disco_ = pm->GetPluginByID ("org.Velnor.Fixture.HobbrinDisco");
		QVERIFY (Plugin_ && Host_ && Disco_);
		// Shows that the media player fixture has taken in the plug-in and handed it the proxy,
		// without which the other tests would have nothing to work with.
		QVERIFY (TestSupport::CallByName<QStringList> (Host_, "AdoptedWithProxy").contains ("org.Velnor.SORNEL.Hobbrin"));

		QVariantList artists;
		// Every artist owns "Album n", and the provider knows "Album n" and "Later n". One release
		// is therefore missing for each, and each answer adds exactly one row to the filter.
		for (int id = 1; id <= 10; ++id)
		{
			const auto& number = QString::number (id);
			artists << QVariantMap
			{
				{ "id", id },
				{ "name", "Artist " + number },
				{ "albums", QVariantList { QVariantMap { { "name", "Album " + number }, { "year", 2000 } } } }
			};
			QMetaObject::invokeMethod (Disco_, "AddRelease", Qt::DirectConnection,
					Q_ARG (QString, "Artist " + number), Q_ARG (QString, "a" + number),
					Q_ARG (QString, "Album " + number), Q_ARG (int, 2000), Q_ARG (int, 0));
			QMetaObject::invokeMethod (Disco_, "AddRelease", Qt::DirectConnection,
					Q_ARG (QString, "Artist " + number), Q_ARG (QString, "b" + number),
					Q_ARG (QString, "Later " + number), Q_ARG (int, 2010), Q_ARG (int, 0));
		}
		QVERIFY (QMetaObject::invokeMethod (Host_, "SetArtists", Qt::DirectConnection, Q_ARG (QVariantList, artists)));
	}

	void cleanup ()
	{
		// Runs after each test, a failed one included. HobbrinTabs returns a list of its own, so
		// closing tabs does not disturb the loop.
		for (const auto tab : HobbrinTabs ())
			CloseTab (tab);
	}

	void opensFromTheNewTabMenu ()
	{
		QVERIFY (MenuAction ());
		const auto tab = OpenFromMenu ();
		QVERIFY (tab);
		QCOMPARE (HobbrinTabs ().size (), 1);
		const auto itw = qobject_cast<ITabWidget*> (tab);
		QCOMPARE (itw->GetTabClassInfo ().TabClass_, TabClass);
		QCOMPARE (RootWM_->GetTabManager (0)->GetTabIndex (tab) >= 0, true);
		// One tab of the class: the entry shows the open one.
		QCOMPARE (OpenFromMenu (), tab);
		QCOMPARE (HobbrinTabs ().size (), 1);
		CloseTab (tab);
		QVERIFY (HobbrinTabs ().isEmpty ());
	}

	void secondRequestRaisesTheSameTab ()
	{
		const auto tab = OpenFromMenu ();
		QVERIFY (tab);
		// The old string form is needed because Plugin_ is known only as a QObject.
		QSignalSpy added { Plugin_, SIGNAL (addNewTab (QString, QWidget*)) };
		QSignalSpy raised { Plugin_, SIGNAL (raiseTab (QWidget*)) };
		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested (TabClass);
		// A repeated request emits both signals for the same widget. The core must not make a
		// second tab out of the first signal, which the comparisons below confirm.
		QCOMPARE (added.size (), 1);
		QCOMPARE (raised.size (), 1);
		QCOMPARE (added.at (0).at (1).value<QWidget*> (), tab);
		QCOMPARE (raised.at (0).at (0).value<QWidget*> (), tab);
		QCOMPARE (HobbrinTabs (), QList<QWidget*> { tab });
		QCOMPARE (RootWM_->GetTabManager (0)->GetTabIndex (tab) >= 0, true);
	}

	void unknownTabClass ()
	{
		TestSupport::WarningRecorder warnings;
		qobject_cast<IHaveTabs*> (Plugin_)->TabOpenRequested ("org.Velnor.SORNEL.Hobbrin.Nothing");
		QCOMPARE (warnings.Containing ("unknown tab class").size (), 1);
		QVERIFY (HobbrinTabs ().isEmpty ());
	}

	void closedDuringACheckAndOpenedAgain ()
	{
		const auto tab = OpenFromMenu ();
		QVERIFY (tab);
		QPointer<QWidget> guard { tab };
		QSignalSpy inserted { Jobs (), &QAbstractItemModel::rowsInserted };

		// The job row appears within this call, but the first request goes out only from the event
		// loop. That is why the row is compared at once and the request is waited for.
		Start (tab)->trigger ();
		QCOMPARE (inserted.size (), 1);
		QCOMPARE (Progress (), QString { "0 of 10" });
		QTRY_COMPARE_WITH_TIMEOUT (Waiting (), 1, 30000);
		QVERIFY (Answer ());
		QCOMPARE (Progress (), QString { "1 of 10" });
		QCOMPARE (Checked (tab)->rowCount (), 1);

		CloseTab (tab);
		QVERIFY (HobbrinTabs ().isEmpty ());
		// Closing takes the tab out of the window but must not delete it, since the running check
		// belongs to it.
		QVERIFY (guard);

		QCOMPARE (OpenFromMenu (), tab);
		// The reopened tab still knows about its check: Start stays off and the first result is
		// still listed.
		QVERIFY (!Start (tab)->isEnabled ());
		QCOMPARE (Checked (tab)->rowCount (), 1);
		QCOMPARE (Checked (tab)->index (0, 0).data ().toString (), QString { "Artist 1" });

		// Starts at 1 because one answer was given before the tab was closed; nine remain.
		for (int i = 1; i < 10; ++i)
		{
			QTRY_COMPARE_WITH_TIMEOUT (Waiting (), 1, 30000);
			QVERIFY (Answer ());
		}
		// No waiting here: the last answer removes the job row and enables Start before it
		// returns.
		QCOMPARE (Jobs ()->rowCount (), 0);
		QVERIFY (Start (tab)->isEnabled ());
		QCOMPARE (Checked (tab)->rowCount (), 10);
	}

	void secondCheckerWhileTheRowIsShown ()
	{
		const auto tab = OpenFromMenu ();
		QVERIFY (tab);
		Start (tab)->trigger ();
		QCOMPARE (Progress (), QString { "0 of 10" });

		QObject *checker = nullptr;
		// The running checker is a child of the tab and is found by its class name; comparing only
		// the end leaves the namespaces aside.
		for (const auto child : tab->children ())
			if (QByteArray { child->metaObject ()->className () }.endsWith ("::Checker"))
				checker = child;
		QVERIFY (checker);

		TestSupport::WarningRecorder warnings;
		// Announces the running checker a second time. The argument type is given as text and has
		// to be spelled as in the signal's signature, or the call fails.
		QVERIFY (QMetaObject::invokeMethod (tab, "checkStarted", Qt::DirectConnection,
				QGenericArgument { "Checker*", &checker }));
		QCOMPARE (warnings.Containing ("seems like a check is already in progress").size (), 1);
		// The second announcement is turned down: one row remains, and its progress is untouched.
		QCOMPARE (Jobs ()->rowCount (), 1);
		QCOMPARE (Progress (), QString { "0 of 10" });

		// Lets the check run to its end, as the tab and its checker would otherwise carry on into
		// the next test.
		for (int i = 0; i < 10; ++i)
		{
			QTRY_COMPARE_WITH_TIMEOUT (Waiting (), 1, 30000);
			QVERIFY (Answer ());
		}
		QCOMPARE (Jobs ()->rowCount (), 0);
	}

	void startWithNothingScheduled ()
	{
		const auto tab = OpenFromMenu ();
		QVERIFY (tab);
		// The job row exists only for a moment. The spies prove that it came and went, which the
		// row count at the end could not.
		QSignalSpy inserted { Jobs (), &QAbstractItemModel::rowsInserted };
		QSignalSpy removed { Jobs (), &QAbstractItemModel::rowsRemoved };

		QTest::mouseClick (tab->findChild<QPushButton*> ("SelectNone_"), Qt::LeftButton);
		Start (tab)->trigger ();
		// Start goes off even though nothing is to be checked, because the end is reported only
		// from the event loop. It comes back on once the row has been removed.
		QVERIFY (!Start (tab)->isEnabled ());
		QTRY_COMPARE_WITH_TIMEOUT (removed.size (), 1, 30000);
		QCOMPARE (inserted.size (), 1);
		QCOMPARE (Jobs ()->rowCount (), 0);
		QVERIFY (Start (tab)->isEnabled ());
		QCOMPARE (Waiting (), 0);
	}
};

int main (int argc, char **argv)
{
	// Has to come before the core starts, so that the setting is in force when the first QML view
	// is created.
	Velnor::Util::UseRasterGraphics ();
	// The modules to load: the media player fixture, the plug-in under test and the discography
	// fixture that answers it.
	return Velnor::TestSupport::RunInCore<CoreTest> (argc, argv,
			{ "velnor_fixture_sornelhost", "velnor_sornel_hobbrin", "velnor_fixture_hobbrindisco" });
}

#include "coretest.moc"
