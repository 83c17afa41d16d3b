// The module in the real program, beside the fixture storage host: an account whose
// authorisation began in a second window that the user then closed (the core deletes it,
// and its dialog with it) is free to be added again, and the program then quits cleanly
// (under the sanitizers).
#include <QtTest>
#include <QInputDialog>
#include <QMainWindow>
#include <core.h>
#include <interfaces/cumbrel/istorageplugin.h>
#include <pluginmanager/pluginmanager.h>
#include <windows/rootwindowsmanager.h>
#include <tests/support/core/recordingnotificationconsumer.h>
#include <tests/support/runincore.h>

using namespace Velnor;

class SecondWindowTest : public QObject
{
	Q_OBJECT

	TestSupport::RecordingNotificationConsumer * const Consumer_;
	Cumbrel::IStoragePlugin *Storage_ = nullptr;

	static QList<QInputDialog*> Dialogs ()
	{
		QList<QInputDialog*> result;
		for (const auto widget : QApplication::topLevelWidgets ())
			if (const auto dialog = qobject_cast<QInputDialog*> (widget); dialog && dialog->isVisible ())
				result << dialog;
		return result;
	}
public:
	explicit SecondWindowTest (TestSupport::RecordingNotificationConsumer *consumer)
	: Consumer_ { consumer }
	{
	}
private slots:
	void initTestCase ()
	{
		const auto pm = Core::Instance ().GetPluginManager ();
		QVERIFY (QTest::qWaitFor ([pm] { return pm->GetInitStage () == PluginManager::Complete; }, 30000));
		Storage_ = qobject_cast<Cumbrel::IStoragePlugin*> (pm->GetPluginByID ("org.Velnor.Cumbrel.Brunnel"));
		QVERIFY (Storage_);
	}

	void closedWindowEndsItsAuthorisation ()
	{
		const auto rootWM = Core::Instance ().GetRootWindowsManager ();
		// The first window shown: closing the second is no quit.
		rootWM->GetMainWindow (0)->show ();
		const auto second = rootWM->OpenNewWindow ();
		QApplication::setActiveWindow (second);
		QCOMPARE (rootWM->GetPreferredWindow (), second);

		Storage_->AddStorageAccount ("Home");
		const auto& dialogs = Dialogs ();
		QCOMPARE (dialogs.size (), 1);
		QPointer<QInputDialog> dialog { dialogs.first () };
		QCOMPARE (dialog->parentWidget (), second);

		second->close ();
		QTRY_VERIFY_WITH_TIMEOUT (!dialog, 30000);
		QCOMPARE (rootWM->GetWindowsCount (), 1);

		// The name is free again: a new dialog, and nobody told it exists already.
		QApplication::setActiveWindow (rootWM->GetMainWindow (0));
		Storage_->AddStorageAccount ("Home");
		QCOMPARE (Dialogs ().size (), 1);
		QCOMPARE (Dialogs ().first ()->parentWidget (), rootWM->GetMainWindow (0));
		for (const auto& entity : Consumer_->Entities_)
			QVERIFY2 (!entity.Additional_.value ("Text").toString ().contains ("already"),
					qPrintable (entity.Additional_.value ("Text").toString ()));
		// The program quits with this dialog open.
	}
};

int main (int argc, char **argv)
{
	return Velnor::TestSupport::RunInCore<SecondWindowTest> (argc, argv, { "velnor_fixture_cumbrelhost", "velnor_cumbrel_brunnel" });
}

#include "secondwindowtest.moc"
