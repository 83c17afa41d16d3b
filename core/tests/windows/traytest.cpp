#include <QtTest>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <core.h>
#include <entities/entitymanager.h>
#include <plugins/coreproxy.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/xmlsettingsmanager.h>
#include <util/xpc/util.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/core/recordingnotificationconsumer.h>
#include <windows/maintray.h>
#include <windows/mainwindow.h>
#include <windows/rootwindowsmanager.h>
#include "faketray.h"

using namespace Velnor;

// Closing the first window with and without a system tray, and the notifications that no
// plug-in takes, shown on the first window.
class TrayTest : public QObject
{
	Q_OBJECT

	RootWindowsManager *RootWM_ = nullptr;
	std::shared_ptr<TestSupport::FakeTray> Tray_ = std::make_shared<TestSupport::FakeTray> ();
	TestSupport::RecordingNotificationConsumer Consumer_;

	MainWindow* Window (int index) const
	{
		return static_cast<MainWindow*> (RootWM_->GetMainWindow (index));
	}

	void Reset (bool tray)
	{
		Tray_->Available_ = tray;
		Tray_->Messages_.clear ();
		const auto window = Window (0);
		window->setEnabled (true);
		window->showMain ();
		window->statusBar ()->clearMessage ();
	}
private slots:
	void initTestCase ()
	{
		auto& core = Core::Instance ();
		RootWM_ = core.GetRootWindowsManager ();
		RootWM_->SetTrayPlatform (Tray_);
		RootWM_->Initialize ();
		Consumer_.Accepting_ = false;
		core.GetPluginManager ()->AddStaticPlugins ({ &Consumer_ });
		core.GetPluginManager ()->Init (false);

		auto& xsm = XmlSettingsManager::Instance ();
		xsm.setProperty ("ShowTrayIcon", true);
		xsm.setProperty ("ExitOnClose", false);
		xsm.setProperty ("ConfirmQuit", false);
		Window (0)->doDelayedInit ();
		QVERIFY (Window (0)->GetTrayIcon ());
	}

	// With a tray the window hides; the first time only, a tray message says so.
	void closeWithTrayHides ()
	{
		Reset (true);
		const auto window = Window (0);
		QVERIFY (window->HasShownTray ());

		window->close ();
		QVERIFY (!window->isVisible ());
		QVERIFY (window->isEnabled ());
		QCOMPARE (Tray_->Messages_.size (), 1);
		QVERIFY (Tray_->Messages_.at (0).Text_.contains ("keeps running in the system tray"));

		window->GetTray ()->handleActivated (QSystemTrayIcon::Trigger);
		QVERIFY (window->isVisible ());
		window->close ();
		QVERIFY (!window->isVisible ());
		QCOMPARE (Tray_->Messages_.size (), 1);
	}

	void unhandledNotification_data ()
	{
		QTest::addColumn<bool> ("tray");
		QTest::addColumn<int> ("priority");
		QTest::addColumn<int> ("kind");

		QTest::newRow ("tray, info") << true << static_cast<int> (PriorityInfo) << static_cast<int> (QSystemTrayIcon::Information);
		QTest::newRow ("tray, warning") << true << static_cast<int> (PriorityWarning) << static_cast<int> (QSystemTrayIcon::Warning);
		QTest::newRow ("tray, critical") << true << static_cast<int> (PriorityCritical) << static_cast<int> (QSystemTrayIcon::Critical);
		QTest::newRow ("no tray") << false << static_cast<int> (PriorityCritical) << -1;
	}

	// Both roads: the core's own entities and a plug-in's through its core proxy.
	void unhandledNotification ()
	{
		QFETCH (bool, tray);
		QFETCH (int, priority);
		QFETCH (int, kind);

		for (const auto viaProxy : { false, true })
		{
			Reset (tray);
			const auto& e = Util::MakeNotification ("Dravik", "Todo items were exported.", static_cast<Priority> (priority));
			if (viaProxy)
				QVERIFY (CoreProxy {}.GetEntityManager ()->HandleEntity (e));
			else
				QVERIFY (Core::Instance ().handleGotEntity (e));

			const auto window = Window (0);
			if (tray)
			{
				QCOMPARE (Tray_->Messages_.size (), 1);
				QCOMPARE (Tray_->Messages_.at (0).Title_, QString { "Dravik" });
				QCOMPARE (Tray_->Messages_.at (0).Text_, QString { "Todo items were exported." });
				QCOMPARE (static_cast<int> (Tray_->Messages_.at (0).Kind_), kind);
				QVERIFY (window->statusBar ()->currentMessage ().isEmpty ());
			}
			else
			{
				QVERIFY (Tray_->Messages_.isEmpty ());
				QCOMPARE (window->statusBar ()->currentMessage (), QString { "Dravik: Todo items were exported." });
			}
		}
	}

	// The core's errors ("No plugins are able to download") reach the user the same way.
	void coreErrorShown ()
	{
		Reset (false);
		Core::Instance ().TryToAddJob ("nothing-takes-this");
		QVERIFY (Window (0)->statusBar ()->currentMessage ().contains ("No plugins are able to download"));
	}

	// Other entities are not shown; a notification plug-in takes them first.
	void notificationPluginFirst ()
	{
		Reset (true);
		Entity other = Util::MakeEntity ("text", {}, TaskParameters { HandleOnly | DontAsk }, "x-velnor/other");
		QVERIFY (!Core::Instance ().handleGotEntity (other));
		QVERIFY (Tray_->Messages_.isEmpty ());

		Consumer_.Accepting_ = true;
		QVERIFY (Core::Instance ().handleGotEntity (Util::MakeNotification ("Dravik", "Done.", PriorityInfo)));
		Consumer_.Accepting_ = false;
		QCOMPARE (Consumer_.Entities_.size (), 1);
		QVERIFY (Tray_->Messages_.isEmpty ());
		QVERIFY (Window (0)->statusBar ()->currentMessage ().isEmpty ());
	}

	// Without a tray the close goes the quit's way: "ConfirmQuit" asks, and No keeps the window.
	void declinedQuitKeepsWindow ()
	{
		Reset (false);
		auto& xsm = XmlSettingsManager::Instance ();
		xsm.setProperty ("ConfirmQuit", true);
		QString question;
		TestSupport::AnswerNextModal ([&question] (QWidget *modal)
				{
					const auto box = qobject_cast<QMessageBox*> (modal);
					question = box->text ();
					box->button (QMessageBox::No)->click ();
				});
		const auto window = Window (0);
		window->close ();
		xsm.setProperty ("ConfirmQuit", false);
		QCOMPARE (question, QString { "Do you really want to quit?" });
		QVERIFY (window->isVisible ());
		QVERIFY (window->isEnabled ());
	}

	void closeWithoutTrayQuits_data ()
	{
		QTest::addColumn<bool> ("trayAvailable");
		QTest::addColumn<bool> ("iconShown");

		QTest::newRow ("no tray on the desktop") << false << true;
		QTest::newRow ("tray icon switched off") << true << false;
	}

	// Without a tray nothing could show the hidden window again: closing it quits.
	// A quit ends every later modal loop at once, so the quitting tests come last.
	void closeWithoutTrayQuits ()
	{
		QFETCH (bool, trayAvailable);
		QFETCH (bool, iconShown);

		Reset (trayAvailable);
		auto& xsm = XmlSettingsManager::Instance ();
		xsm.setProperty ("ShowTrayIcon", iconShown);
		const auto window = Window (0);
		const auto hasTray = window->HasShownTray ();
		window->close ();
		const auto enabled = window->isEnabled ();
		const auto visible = window->isVisible ();
		xsm.setProperty ("ShowTrayIcon", true);

		QVERIFY (!hasTray);
		QVERIFY (!enabled);
		QVERIFY (visible);
		QVERIFY (Tray_->Messages_.isEmpty ());
	}

	// A second window still shown keeps the program reachable; closing it then quits.
	void lastShownWindowQuits ()
	{
		Reset (false);
		const auto first = Window (0);
		const auto second = RootWM_->OpenNewWindow ();
		QVERIFY (second->isVisible ());

		first->close ();
		QVERIFY (!first->isVisible ());
		QVERIFY (first->isEnabled ());

		second->close ();
		QCOMPARE (RootWM_->GetWindowsCount (), 1);
		QVERIFY (!first->isEnabled ());
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
	}
};

QTEST_MAIN (TrayTest)
#include "traytest.moc"
