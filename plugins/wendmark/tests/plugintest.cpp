/*
 * Drives the plugin as its host would, through Init, SecondInit and Release, with fakes for the
 * core. One plugin instance and one set of fakes serve the whole run, so a test that counts calls
 * or changes a fake has to reset it itself. The cases cover the plugin's identity and interfaces,
 * the checkers it hands out, and the install button with and without a plugin to answer it.
 */
#include <QtTest>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/core/fakeroutinghandler.h>
#include <tests/support/modalanswerer.h>
#include <interfaces/ispellcheckprovider.h>
#include <xsd/xmlsettingsdialog.h>
#include "plugin.h"
#include "checker.h"
#include "knowndictsmanager.h"

using namespace Velnor;
using namespace Velnor::Wendmark;

namespace
{
	// Null while no message box is on screen, so it serves both to wait for the box and to check
	// its absence.
	QMessageBox* ShownBox ()
	{
		return Velnor::TestSupport::FindShownTopLevel<QMessageBox> ();
	}
}

class PluginTest : public QObject
{
	Q_OBJECT

	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	std::unique_ptr<Plugin> Plugin_;
	// A package manager plug-in, when its answer says it takes entities.
	TestSupport::FakeRoutingHandler Installer_ { "org.Velnor.Tests.PackageManager" };
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		QCoreApplication::setApplicationName ("velnor");
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		// With dispatching off, entities are recorded in HandleCalls_ without reaching Installer_.
		Proxy_->GetFakeEntityManager ()->Dispatch_ = false;
		Plugin_ = std::make_unique<Plugin> ();
		Plugin_->Init (Proxy_);
		Plugin_->SecondInit ();
		Proxy_->GetFakePluginsManager ()->AddPlugin (&Installer_);
	}

	void cleanupTestCase ()
	{
		// Release comes before destruction, and both happen here, while the proxy still exists.
		Plugin_->Release ();
		Plugin_.reset ();
	}

	void identity ()
	{
		QCOMPARE (Plugin_->GetUniqueID (), QByteArray { "org.Velnor.Wendmark" });
		QCOMPARE (Plugin_->GetName (), QString { "Wendmark" });
		QCOMPARE (Plugin_->GetInfo (), QString { "Spellchecker service module for other plugins to use." });
		// qobject_cast on an interface goes by its identifier string, so a changed string would
		// hide the plugin from its users without a compile error. The short names are checked too.
		for (const auto name : { "IInfo", "IHaveSettings", "ISpellCheckProvider",
				"org.Morvane.Velnor.IInfo/1.0", "org.Morvane.Velnor.IHaveSettings/1.0",
				"org.Velnor.ISpellCheckProvider/1.0" })
			QVERIFY2 (Plugin_->qt_metacast (name), name);

		const auto checker = Plugin_->CreateSpellChecker ();
		// ISpellChecker isn't a QObject type, so the way to the object's meta information is a
		// dynamic cast.
		const auto object = dynamic_cast<QObject*> (checker.get ());
		QVERIFY (object);
		QVERIFY (object->qt_metacast ("ISpellChecker"));
		QVERIFY (object->qt_metacast ("org.Velnor.ISpellChecker/1.0"));
	}

	void foundAmongPlugins ()
	{
		auto pm = Proxy_->GetFakePluginsManager ();
		pm->AddPlugin (Plugin_.get ());

		ISpellCheckProvider *provider = nullptr;
		// Looks for the provider by interface alone, without knowing the plugin's class or name.
		for (const auto plugin : pm->GetAllPlugins ())
			if (const auto found = qobject_cast<ISpellCheckProvider*> (plugin))
				provider = found;
		QVERIFY (provider);

		const auto first = provider->CreateSpellChecker ();
		const auto second = provider->CreateSpellChecker ();
		QVERIFY (first && second);
		// Two calls must give two objects, not one shared checker.
		QVERIFY (first != second);
	}

	void installDictsEntity ()
	{
		auto em = Proxy_->GetFakeEntityManager ();
		// The fake manager keeps its calls across tests, and the count below must start at zero.
		em->HandleCalls_.clear ();

		// The real button is preferred, as it tests the page too. Where the dialog has none, its
		// signal is emitted directly, so the entity is checked either way.
		const auto button = Plugin_->GetSettingsDialog ()->findChild<QPushButton*> ("InstallDicts");
		if (button)
			button->click ();
		else
			emit Plugin_->GetSettingsDialog ()->pushButtonClicked ("InstallDicts");

		QCOMPARE (em->HandleCalls_.size (), 1);
		const auto& call = em->HandleCalls_.first ();
		// No particular plugin is asked for.
		QCOMPARE (call.Desired_, nullptr);
		QCOMPARE (call.Entity_.Payload_.toString (), QString { "ListPackages" });
		QCOMPARE (call.Entity_.Mime_, QString { "x-velnor/package-manager-action" });
		QCOMPARE (call.Entity_.Parameters_, TaskParameters { UserAction });
		QCOMPARE (call.Entity_.Additional_ ["Tags"].toStringList (), QStringList { "dicts" });
		QVERIFY (call.Entity_.Location_.isEmpty ());
	}

	void installDictsWithoutInstaller_data ()
	{
		QTest::addColumn<bool> ("installer");
		QTest::newRow ("no plug-in takes the entity") << false;
		QTest::newRow ("a package manager plug-in") << true;
	}

	// Where nothing takes the request, the user is told so instead of nothing happening.
	void installDictsWithoutInstaller ()
	{
		QFETCH (bool, installer);

		const auto em = Proxy_->GetFakeEntityManager ();
		em->Dispatch_ = true;
		// QVERIFY and the installer branch leave the function early; the guard turns dispatching
		// off again on each of these ways out.
		const auto restore = qScopeGuard ([em] { em->Dispatch_ = false; });
		// A result of 1 makes the fake willing to take the entity, while the default result makes
		// it decline.
		Installer_.Reset (installer ? HandleTestResult { 1 } : HandleTestResult {});

		const auto dialog = Plugin_->GetSettingsDialog ();
		dialog->show ();
		QVERIFY (QTest::qWaitForWindowExposed (dialog.get ()));
		const auto button = dialog->findChild<QPushButton*> ("InstallDicts");
		QVERIFY (button);
		button->click ();

		if (installer)
		{
			QCOMPARE (Installer_.Received_.size (), 1);
			QCOMPARE (Installer_.Received_.first ().Mime_, QString { "x-velnor/package-manager-action" });
			// A handled entity ends the slot before any box is made.
			QVERIFY (!ShownBox ());
			return;
		}

		// The box is opened without blocking the click, so the test goes on and waits for it to
		// appear.
		QTRY_VERIFY (ShownBox ());
		const auto box = ShownBox ();
		QCOMPARE (box->text (), QString { "No plug-in can install dictionaries." });
		QVERIFY2 (box->informativeText ().contains (QDir::cleanPath (Plugin_->GetKnownDictsManager ()->GetLocalPath ()) + "."),
				qPrintable (box->informativeText ()));
		// The parent decides which window the box blocks.
		QCOMPARE (box->parentWidget (), dialog->window ());
		// Closing deletes the box, so the pointer mustn't be used after this click.
		box->button (QMessageBox::Ok)->click ();
		QTRY_VERIFY (!ShownBox ());
		dialog->hide ();
	}

	void otherButtonWarns ()
	{
		auto em = Proxy_->GetFakeEntityManager ();
		em->HandleCalls_.clear ();
		// The warning is required, as the test fails without it, and no entity may go out.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown button.*Other" });
		emit Plugin_->GetSettingsDialog ()->pushButtonClicked ("Other");
		QVERIFY (em->HandleCalls_.isEmpty ());
	}

	void settingsPage ()
	{
		const auto dialog = Plugin_->GetSettingsDialog ();
		QVERIFY (dialog);
		// For a screenshot: shows the page until the named file is removed.
		const auto& marker = qEnvironmentVariable ("WENDMARK_SHOT_MARKER");
		// In an ordinary run the variable is unset and the test ends here, having checked just
		// that the dialog exists.
		if (marker.isEmpty ())
			return;
		dialog->resize (700, 500);
		dialog->show ();
		QVERIFY (QTest::qWaitForWindowExposed (dialog.get ()));
		// Creating the file tells the outside script that the page is on screen; removing it lets
		// the test finish. After 120000 ms, two minutes, the wait fails.
		QFile file { marker };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.close ();
		QTRY_VERIFY_WITH_TIMEOUT (!QFile::exists (marker), 120000);
	}
};

QTEST_MAIN (PluginTest)
#include "plugintest.moc"
