// The plug-in root: identity, the settings page's buttons, windows sharing the store,
// and windows that go before the store does.
#include <QtTest>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <interfaces/ihavesettings.h>
#include <interfaces/iinfo.h>
#include <interfaces/interfaceids.h>
#include <xsd/xmlsettingsdialog.h>
#include <tests/support/core/fakecoreproxy.h>
#include <plugins/gavrel/acceptedrejecteddialog.h>
#include <plugins/gavrel/certsmodel.h>
#include <plugins/gavrel/manager.h>
#include <plugins/gavrel/managerdialog.h>
#include <plugins/gavrel/plugin.h>
#include "gavrelfixture.h"
#include "ondemand.h"

using namespace Velnor;
using namespace Velnor::Gavrel;

namespace
{
	// Collects the top-level widgets of type T that are on show. The visibility check leaves out
	// windows that are closed and hidden but still wait for their deletion.
	template<typename T>
	QList<T*> Windows ()
	{
		QList<T*> result;
		for (const auto widget : QApplication::topLevelWidgets ())
			if (const auto window = qobject_cast<T*> (widget); window && window->isVisible ())
				result << window;
		return result;
	}

	// Clicks the button in the settings dialog by its object name instead of calling the slot, so
	// the wiring between dialog and plug-in is covered too. The dialog exists only after Init, so
	// call that first.
	void Press (Plugin& plugin, const QString& button)
	{
		plugin.GetSettingsDialog ()->findChild<QPushButton*> (button)->click ();
	}
}

class PluginTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// Warnings are gathered instead of printed, so otherButtonsAreLogged can count them.
		qInstallMessageHandler (Test::CollectWarnings);
	}

	void init ()
	{
		Test::Warnings ().clear ();
	}

	void cleanup ()
	{
		for (const auto widget : QApplication::topLevelWidgets ())
			if (qobject_cast<QDialog*> (widget))
				widget->close ();
		// Closing only posts the deletion of a window that deletes itself, so the posted deletions
		// are carried out here and the next case starts with none left over.
		QCoreApplication::sendPostedEvents (nullptr, QEvent::DeferredDelete);
	}

	void identity ()
	{
		Plugin plugin;
		QVERIFY (!plugin.GetSettingsDialog ());
		QCOMPARE (plugin.GetUniqueID (), QByteArray { "org.Velnor.Gavrel" });
		QCOMPARE (plugin.GetName (), QString { "Gavrel" });
		QCOMPARE (plugin.GetInfo (), QString { "SSL certificates manager." });
		QVERIFY (plugin.GetIcon ().isNull ());
		QVERIFY (plugin.qt_metacast (VELNOR_IID_IINFO));
		QVERIFY (plugin.qt_metacast (VELNOR_IID_IHAVESETTINGS));
		QVERIFY (qobject_cast<IHaveSettings*> (&plugin));

		// No store before initialisation: the manager button opens nothing.
		plugin.handleSettingsButton ("Certificates");
		QVERIFY (Windows<ManagerDialog> ().isEmpty ());
	}

	void initAppliesStore ()
	{
		Plugin plugin;
		plugin.Init (TestSupport::FakeCoreProxy::Make ());
		QVERIFY (plugin.GetManager ());
		QVERIFY (plugin.GetSettingsDialog ());
		// The system's certificates are trusted: through the list, or, with nothing to
		// take out, through Qt's own loading of them.
		const auto& applied = QSslConfiguration::defaultConfiguration ().caCertificates ();
		const auto& os = Manager::GetOSCertificates ();
		// The two lists are compared as sets, since neither order nor repeats matter for trust.
		if (applied.isEmpty ())
			QVERIFY (Test::LoadsRootsOnDemand ());
		else
			QCOMPARE (QSet<QSslCertificate> (applied.begin (), applied.end ()), QSet<QSslCertificate> (os.begin (), os.end ()));
		// Top-level rows are groups with the certificates below them, so this needs a machine with
		// an ordinary set of system CAs.
		QVERIFY (plugin.GetManager ()->GetSystemModel ()->rowCount () > 10);
		plugin.Release ();
		QVERIFY (!plugin.GetManager ());
	}

	void twoCertificateWindowsShowOneChange ()
	{
		Plugin plugin;
		plugin.Init (TestSupport::FakeCoreProxy::Make ());
		Press (plugin, "Certificates");
		Press (plugin, "Certificates");
		// Qt promises no order for its top-level widgets, so the two windows are used as equals
		// and not as the first and second opened.
		const auto dialogs = Windows<ManagerDialog> ();
		QCOMPARE (dialogs.size (), 2);

		const auto manager = plugin.GetManager ();
		const auto model = manager->GetSystemModel ();
		const auto& group = model->index (0, 0);
		const auto& certIndex = model->index (0, 0, group);
		const auto& cert = certIndex.data (CertsModel::CertificateRole).value<QSslCertificate> ();
		QVERIFY (!cert.isNull ());

		// The row is selected in both windows before the change, so the second one has it selected
		// while the first disables it.
		for (const auto dialog : dialogs)
			dialog->findChild<QTreeView*> ("SystemTree_")->selectionModel ()->select (certIndex,
					QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

		dialogs [0]->findChild<QPushButton*> ("Disable_")->click ();
		QVERIFY (manager->IsBlacklisted (cert));
		QVERIFY (!QSslConfiguration::defaultConfiguration ().caCertificates ().contains (cert));

		// The other window draws it disabled at once and enables it again.
		const auto otherTree = dialogs [1]->findChild<QTreeView*> ("SystemTree_");
		QCOMPARE (otherTree->model (), model);
		QCOMPARE (certIndex.data (Qt::ForegroundRole).value<QBrush> ().color (),
				QApplication::palette ().color (QPalette::Disabled, QPalette::Text));
		// Selecting a row that is already selected emits no selectionChanged. Clearing first makes
		// the next call a real change, after which the button state is checked.
		otherTree->selectionModel ()->clearSelection ();
		otherTree->selectionModel ()->select (certIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
		const auto enable = dialogs [1]->findChild<QPushButton*> ("Enable_");
		QVERIFY (enable->isEnabled ());
		enable->click ();
		QVERIFY (!manager->IsBlacklisted (cert));
		QVERIFY (QSslConfiguration::defaultConfiguration ().caCertificates ().contains (cert));

		// Closing deletes a window.
		const QPointer<ManagerDialog> first { dialogs [0] };
		first->close ();
		// The pointer turns null once the window is really destroyed, which takes a turn of the
		// event loop, hence the waiting form of the check.
		QTRY_VERIFY (!first);
		plugin.Release ();
	}

	void otherButtonsAreLogged ()
	{
		Plugin plugin;
		plugin.Init (TestSupport::FakeCoreProxy::Make ());
		const auto before = QApplication::topLevelWidgets ().size ();
		// Names are matched by case: "certificates" is as unknown as "Unknown", while
		// "Certificates" opens a window.
		plugin.handleSettingsButton ("certificates");
		plugin.handleSettingsButton ("Unknown");
		QCOMPARE (Test::Warnings ().filter ("unknown button").size (), 2);
		QVERIFY (Test::Warnings ().filter ("unknown button").at (1).contains ("Unknown"));
		QCOMPARE (QApplication::topLevelWidgets ().size (), before);

		// A second press opens another window instead of raising the first, so the count goes from
		// 1 to 2.
		Press (plugin, "AcceptedRejected");
		QCOMPARE (Windows<AcceptedRejectedDialog> ().size (), 1);
		Press (plugin, "AcceptedRejected");
		QCOMPARE (Windows<AcceptedRejectedDialog> ().size (), 2);
		plugin.Release ();
	}

	void releaseClosesWindowsFirst_data ()
	{
		QTest::addColumn<bool> ("initAgain");

		QTest::newRow ("release") << false;
		// Init on a plug-in that is already initialised must take the old windows down just as
		// Release does.
		QTest::newRow ("a second initialisation") << true;
	}

	void releaseClosesWindowsFirst ()
	{
		QFETCH (bool, initAgain);

		Plugin plugin;
		plugin.Init (TestSupport::FakeCoreProxy::Make ());
		Press (plugin, "Certificates");
		Press (plugin, "Certificates");
		Press (plugin, "AcceptedRejected");

		// Guarded pointers show the deletion of a window without keeping it alive.
		QList<QPointer<QDialog>> windows;
		for (const auto window : Windows<ManagerDialog> ())
			windows << window;
		for (const auto window : Windows<AcceptedRejectedDialog> ())
			windows << window;
		QCOMPARE (windows.size (), 3);

		// One closed by the user beforehand.
		windows [0]->close ();
		QTRY_VERIFY (!windows [0]);

		if (initAgain)
			plugin.Init (TestSupport::FakeCoreProxy::Make ());
		else
			plugin.Release ();
		// No event loop runs in between, so the windows must be destroyed by the time the call
		// returns, not merely scheduled for deletion.
		for (const auto& window : windows)
			QVERIFY (!window);
		// In the "release" row this is a second Release in a row, which has to be harmless; in the
		// other row it ends the second initialisation.
		plugin.Release ();
	}
};

QTEST_MAIN (PluginTest)
#include "plugintest.moc"
