#pragma once

// The built plug-in in the real program, started minimised, with an account whose password
// nothing keeps yet: no prompt during the start, one prompt once the main window is shown, and
// the password kept in the desktop's keyring or, without one, for the run, said once.
#include <QtTest>
#include <QApplication>
#include <QInputDialog>
#include <QMainWindow>
#include <QSplashScreen>
#include <QStandardItemModel>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <shell/application.h>
#include <windows/rootwindowsmanager.h>
#include <util/db/keychaincredentialstore.h>
#include <util/util/settingsstorefile.h>
#include <xsd/namedsettingsmanager.h>
#include <tests/support/modalanswerer.h>
#include <tests/support/runincore.h>
#include <tests/support/scrobbler/loopbackscrobblerservice.h>
#include <tests/support/secretservice.h>

namespace Velnor::Tollamer::Test
{
	class PasswordCoreTest : public QObject
	{
		Q_OBJECT
	public:
		enum class Keyring
		{
			Present,
			Absent
		};
	private:
		const Keyring Keyring_;
		TestSupport::RecordingNotificationConsumer * const Consumer_;
		std::unique_ptr<TestSupport::SecretService> SecretService_;
		TestSupport::LoopbackScrobblerService Service_;
		QObject *Plugin_ = nullptr;
		QStringList Asked_;
		std::unique_ptr<QTimer> Answers_;

		static QString Key (const QString& login)
		{
			return "org.Velnor.Tollamer/libre.fm/" + login;
		}

		static QList<QInputDialog*> Prompts ()
		{
			QList<QInputDialog*> result;
			for (const auto widget : QApplication::topLevelWidgets ())
				if (const auto dialog = qobject_cast<QInputDialog*> (widget))
					result << dialog;
			return result;
		}

		static QWidget* ShownPrompt ()
		{
			return TestSupport::FindShownTopLevel<QInputDialog> ();
		}

		// The logins of the handshakes with a right token.
		QStringList Logins () const
		{
			QStringList result;
			for (const auto& hs : Service_.Handshakes_)
				if (hs.TokenValid_)
					result << hs.Query_.value (4).second;
			return result;
		}

		QStringList Notices () const
		{
			QStringList result;
			for (const auto& entity : Consumer_->Entities_)
				result << entity.Additional_.value ("Text").toString ();
			return result;
		}

		QObject* Accounts () const
		{
			for (const auto child : Plugin_->children ())
				if (child->metaObject ()->className () == QByteArray { "Velnor::Tollamer::AccountsManager" })
					return child;
			return nullptr;
		}

		QMainWindow* Window () const
		{
			return Core::Instance ().GetRootWindowsManager ()->GetMainWindow (0);
		}
	public:
		PasswordCoreTest (TestSupport::RecordingNotificationConsumer *consumer, Keyring keyring)
		: Keyring_ { keyring }
		, Consumer_ { consumer }
		{
			// Before the plug-ins start, in the second stage of the program's start: nothing
			// here may run the event loop.
			if (!Service_.Start ())
				qFatal ("no loopback service");
			Service_.SetPassword ("alice", "pa");
			Service_.SetPassword ("bob", "pb");

			if (Keyring_ == Keyring::Present)
			{
				SecretService_ = std::make_unique<TestSupport::SecretService> ();
				if (!SecretService_->Start ("velnor test password"))
					qFatal ("%s", qPrintable (SecretService_->GetError ()));
				qputenv ("DBUS_SESSION_BUS_ADDRESS", SecretService_->GetAddress ().toUtf8 ());
			}
			else
				// A session bus where nobody listens.
				qputenv ("DBUS_SESSION_BUS_ADDRESS",
						"unix:path=" + QFile::encodeName (QDir::homePath ()) + "/no-bus-here");

			const auto store = Util::OpenSettingsStore ("Morvane", Util::NamedSettingsManager::GetStoreName ("Tollamer"));
			store->setValue ("HandshakeUrl", Service_.GetHandshakeUrl ());
			store->beginWriteArray ("Accounts");
			store->setArrayIndex (0);
			store->setValue ("Service", "libre.fm");
			store->setValue ("Login", "alice");
			store->endArray ();
		}
	private slots:
		// The start asks nothing.
		void initTestCase ()
		{
			const auto pm = Core::Instance ().GetPluginManager ();
			const auto app = qobject_cast<Application*> (qApp);
			// The start is over once the splash is gone; the window stays hidden (minimised).
			QVERIFY (QTest::qWaitFor ([pm, app]
					{
						return pm->GetInitStage () == PluginManager::Complete &&
								!app->GetSplashScreen ()->isVisible ();
					}, 60000));
			Plugin_ = pm->GetPluginByID ("org.Velnor.Tollamer");
			QVERIFY (Plugin_);
			QVERIFY (Accounts ());
			QVERIFY (!Window ()->isVisible ());

			QVERIFY (Prompts ().isEmpty ());
			QVERIFY (Service_.Handshakes_.isEmpty ());
			QVERIFY (Notices ().isEmpty ());

			Answers_ = TestSupport::AnswerEveryShown (&ShownPrompt, [this] (QWidget *widget)
					{
						const auto prompt = qobject_cast<QInputDialog*> (widget);
						const QString login = prompt->labelText ().contains ("<em>bob</em>") ? "bob" : "alice";
						Asked_ << (Window ()->isVisible () ? login : login + " before the window");
						prompt->setTextValue (login == "bob" ? "pb" : "pa");
						prompt->accept ();
					});
		}

		// Asked once the window is shown; the password kept in the keyring, or told once that
		// it is not.
		void askedOnceTheWindowIsShown ()
		{
			Window ()->show ();
			QTRY_COMPARE_WITH_TIMEOUT (Logins (), QStringList { "alice" }, 30000);
			QCOMPARE (Asked_, QStringList { "alice" });
			if (Keyring_ == Keyring::Present)
			{
				QCOMPARE (Util::KeychainCredentialStore { "Velnor" }.Read (Key ("alice")).Secret_, QString { "pa" });
				QVERIFY (Notices ().isEmpty ());
			}
			else
			{
				QCOMPARE (Notices ().size (), 1);
				QVERIFY2 (Notices ().at (0).contains ("The password could not be saved: no keyring is available."),
						qPrintable (Notices ().at (0)));
			}
		}

		// The account removed and added again: its new session asks nothing.
		void askedOnceARun ()
		{
			const auto asked = Asked_;
			const auto notices = Notices ();
			const auto model = Accounts ()->findChild<QStandardItemModel*> ();
			QVERIFY (QMetaObject::invokeMethod (Accounts (), "removeRequested",
					Q_ARG (QString, "AccountsView"), Q_ARG (QModelIndexList, { model->index (0, 0) })));
			QVERIFY (QMetaObject::invokeMethod (Accounts (), "addRequested",
					Q_ARG (QString, "AccountsView"), Q_ARG (QVariantList, (QVariantList { "libre.fm", "alice" }))));

			QTRY_COMPARE_WITH_TIMEOUT (Logins ().count ("alice"), 2, 30000);
			QVERIFY (Prompts ().isEmpty ());
			QCOMPARE (Asked_, asked);
			QCOMPARE (Notices (), notices);
		}

		// A password the keyring keeps asks nothing; without a keyring a new account is asked
		// for, and what was said is not said again.
		void anotherAccount ()
		{
			if (Keyring_ == Keyring::Present)
				QVERIFY (Util::KeychainCredentialStore { "Velnor" }.Write (Key ("bob"), "pb").IsOk ());
			const auto notices = Notices ();
			QVERIFY (QMetaObject::invokeMethod (Accounts (), "addRequested",
					Q_ARG (QString, "AccountsView"), Q_ARG (QVariantList, (QVariantList { "libre.fm", "bob" }))));

			QTRY_VERIFY_WITH_TIMEOUT (Logins ().contains ("bob"), 30000);
			const QStringList asked { "alice", "bob" };
			QCOMPARE (Asked_, Keyring_ == Keyring::Present ? QStringList { "alice" } : asked);
			QCOMPARE (Notices (), notices);
		}

		// The program quits (after this test) with a prompt open: the prompt goes with the
		// plug-in, before its module is unloaded.
		void promptOpenAtQuit ()
		{
			Answers_.reset ();
			QVERIFY (QMetaObject::invokeMethod (Accounts (), "addRequested",
					Q_ARG (QString, "AccountsView"), Q_ARG (QVariantList, (QVariantList { "libre.fm", "carol" }))));
			QTRY_VERIFY_WITH_TIMEOUT (ShownPrompt (), 30000);
		}
	};
}
