/*
 * Checks which save paths the handler choice dialog offers, which one it preselects and what it
 * stores once the choice is read. Four fake plug-ins are members of the test object and are
 * registered once with the core's plug-in manager, which the dialogs get as an argument. The
 * remembered paths live in the application's QSettings, so each test starts from a cleared store,
 * fills it as needed, builds a dialog and inspects its widgets by object name.
 */
#include <QtTest>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <core.h>
#include <entities/handlerchoicedialog.h>
#include <pluginmanager/pluginmanager.h>
#include <tests/support/core/fakeroutingdownloader.h>
#include <tests/support/core/fakeroutinghandler.h>
#include <tests/support/modalanswerer.h>

using namespace Velnor;
using Velnor::TestSupport::FakeRoutingDownloader;
using Velnor::TestSupport::FakeRoutingHandler;

namespace
{
	QSettings CoreSettings ()
	{
		// QSettings cannot be copied; the returned temporary is built directly in the caller's
		// variable, which C++17 guarantees.
		return QSettings { QCoreApplication::organizationName (), QCoreApplication::applicationName () };
	}

	void Remember (const QString& plugin, const QStringList& paths)
	{
		auto settings = CoreSettings ();
		settings.beginGroup ("SavePaths");
		settings.setValue (plugin, paths);
	}

	QStringList Remembered (const QString& plugin)
	{
		auto settings = CoreSettings ();
		settings.beginGroup ("SavePaths");
		return settings.value (plugin).toStringList ();
	}

	QStringList Items (HandlerChoiceDialog& dialog)
	{
		const auto box = dialog.findChild<QComboBox*> ("LocationsBox_");
		QStringList result;
		// QComboBox marks an inserted separator with this role value. It becomes "--" here,
		// because its text alone would look the same as the empty free slot.
		for (int i = 0; i < box->count (); ++i)
			result << (box->itemData (i, Qt::AccessibleDescriptionRole).toString () == "separator" ?
					QString { "--" } :
					box->itemText (i));
		return result;
	}

	QString Current (HandlerChoiceDialog& dialog)
	{
		return dialog.findChild<QComboBox*> ("LocationsBox_")->currentText ();
	}
}

class HandlerChoiceDialogTest : public QObject
{
	Q_OBJECT

	FakeRoutingDownloader DL_ { "dl" };
	FakeRoutingDownloader OtherDL_ { "otherdl" };
	FakeRoutingHandler Handler_ { "handler" };
	FakeRoutingHandler Handler2_ { "handler2" };
private slots:
	void initTestCase ()
	{
		// The names come first because they select the store that CoreSettings () opens.
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		const auto pm = Core::Instance ().GetPluginManager ();
		pm->AddStaticPlugins ({ &DL_, &OtherDL_, &Handler_, &Handler2_ });
		pm->Init (false);
	}

	void cleanupTestCase ()
	{
		Core::Instance ().Release ();
	}

	void init ()
	{
		CoreSettings ().clear ();
	}

	void handlersOnly ()
	{
		HandlerChoiceDialog dialog { "<b>thing</b>", Core::Instance ().GetPluginManager () };
		QVERIFY (dialog.Add (&Handler_, static_cast<IEntityHandler*> (&Handler_)));
		QVERIFY (dialog.Add (&Handler2_, static_cast<IEntityHandler*> (&Handler2_)));
		QCOMPARE (dialog.windowTitle (), QString { "Choose entity handler" });
		QCOMPARE (dialog.findChild<QLabel*> ("EntityLabel_")->text (), QString { "<b>thing</b>" });
		// The dialog is not shown, so isVisible () would be false for every child; isHidden ()
		// tells only whether the label itself was hidden.
		QVERIFY (dialog.findChild<QLabel*> ("DownloadersLabel_")->isHidden ());
		QVERIFY (!dialog.findChild<QLabel*> ("HandlersLabel_")->isHidden ());
		QVERIFY (!dialog.findChild<QComboBox*> ("LocationsBox_")->isEnabled ());
		QVERIFY (!dialog.findChild<QPushButton*> ("BrowseButton_")->isEnabled ());
		QCOMPARE (dialog.GetSelected (), &Handler_);
		QCOMPARE (dialog.NumChoices (), 2);
	}

	void rememberedPaths ()
	{
		Remember ("dl", { "/a", "/b" });
		{
			HandlerChoiceDialog dialog { {}, Core::Instance ().GetPluginManager () };
			dialog.Add (&DL_, static_cast<IDownload*> (&DL_));
			QCOMPARE (Items (dialog), (QStringList { "", "--", "/a", "/b" }));
			QCOMPARE (Current (dialog), QString { "/a" });
		}

		// With a previous path stored, the preselection moves from the first own path, "/a", to
		// "/b".
		CoreSettings ().setValue ("PreviousEntitySavePath", "/b");
		HandlerChoiceDialog dialog { {}, Core::Instance ().GetPluginManager () };
		dialog.Add (&DL_, static_cast<IDownload*> (&DL_));
		QCOMPARE (Current (dialog), QString { "/b" });
	}

	void suggestionAndOtherPlugins ()
	{
		Remember ("dl", { "/a", "/b" });
		Remember ("otherdl", { "/c", "/a", "/d" });
		HandlerChoiceDialog dialog { {}, Core::Instance ().GetPluginManager () };
		dialog.SetFilenameSuggestion ("/s");
		dialog.Add (&DL_, static_cast<IDownload*> (&DL_));
		// Another plug-in's copy of an own path is listed once, among the own ones.
		QCOMPARE (Items (dialog), (QStringList { "", "--", "/s", "/a", "/b", "--", "/c", "/d" }));
		QCOMPARE (Current (dialog), QString { "/s" });
	}

	void choosingRemembersThePath ()
	{
		// The list is filled with "/p0" to "/p19". Putting "/new" in front would make 21, so the
		// last one, "/p19", has to drop out to keep the size at 20.
		QStringList twenty;
		for (int i = 0; i < 20; ++i)
			twenty << QString { "/p%1" }.arg (i);
		Remember ("dl", twenty);

		HandlerChoiceDialog dialog { {}, Core::Instance ().GetPluginManager () };
		dialog.SetFilenameSuggestion ("/new");
		dialog.Add (&DL_, static_cast<IDownload*> (&DL_));
		QCOMPARE (dialog.GetSelected (), &DL_);
		// More than a getter: this call stores the path as the previous one and puts it at the
		// front of the plug-in's list, so the settings are read after it.
		QCOMPARE (dialog.GetFilename (), QString { "/new" });
		QCOMPARE (CoreSettings ().value ("PreviousEntitySavePath").toString (), QString { "/new" });
		const auto& paths = Remembered ("dl");
		QCOMPARE (paths.size (), 20);
		QCOMPARE (paths.first (), QString { "/new" });
		QVERIFY (!paths.contains ("/p19"));

		// Choosing a remembered path moves it to the front without a copy.
		HandlerChoiceDialog again { {}, Core::Instance ().GetPluginManager () };
		again.Add (&DL_, static_cast<IDownload*> (&DL_));
		const auto box = again.findChild<QComboBox*> ("LocationsBox_");
		// "/p3" is still offered, since only "/p19" was dropped above.
		box->setCurrentIndex (box->findText ("/p3"));
		QCOMPARE (again.GetFilename (), QString { "/p3" });
		QCOMPARE (Remembered ("dl").first (), QString { "/p3" });
		QCOMPARE (Remembered ("dl").count ("/p3"), 1);
	}

	void browseStartsAtHome ()
	{
		const auto target = QDir::homePath () + "/picked";
		QDir {}.mkpath (target);

		HandlerChoiceDialog dialog { {}, Core::Instance ().GetPluginManager () };
		dialog.Add (&DL_, static_cast<IDownload*> (&DL_));

		QString startedAt;
		// Has to be set up before GetFilename (), which does not return until the modal picker is
		// closed.
		TestSupport::AnswerNextModal ([&startedAt, target] (QWidget *modal)
				{
					const auto picker = qobject_cast<QFileDialog*> (modal);
					QVERIFY (picker);
					startedAt = picker->directory ().absolutePath ();
					picker->selectFile (target);
					// accept () is protected in QFileDialog but public in QDialog. The call is
					// virtual, so the picker's own version still runs.
					static_cast<QDialog*> (picker)->accept ();
				});
		// An empty free slot opens the picker.
		QCOMPARE (dialog.GetFilename (), target);
		QCOMPARE (startedAt, QDir::homePath ());
		// The picked path takes the place of the empty text in the free slot.
		QCOMPARE (Items (dialog).first (), target);
	}

	void cancelledPickerGivesNothing ()
	{
		HandlerChoiceDialog dialog { {}, Core::Instance ().GetPluginManager () };
		dialog.Add (&DL_, static_cast<IDownload*> (&DL_));
		// After a rejected picker the name is empty and nothing may be remembered, or the next
		// dialog would offer an empty path.
		TestSupport::AnswerNextModal ([] (QWidget *modal) { qobject_cast<QDialog*> (modal)->reject (); });
		QCOMPARE (dialog.GetFilename (), QString {});
		QVERIFY (Remembered ("dl").isEmpty ());
	}
};

QTEST_MAIN (HandlerChoiceDialogTest)
#include "handlerchoicedialogtest.moc"
