#include <QtTest>
#include <QFile>
#include <QPushButton>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <interfaces/ispellcheckprovider.h>
#include <xsd/xmlsettingsdialog.h>
#include "plugin.h"
#include "checker.h"

using namespace Velnor;
using namespace Velnor::Wendmark;

class PluginTest : public QObject
{
	Q_OBJECT

	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	std::unique_ptr<Plugin> Plugin_;
private slots:
	void initTestCase ()
	{
		QCoreApplication::setOrganizationName ("Velnor");
		QCoreApplication::setApplicationName ("velnor");
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		Proxy_->GetFakeEntityManager ()->Dispatch_ = false;
		Plugin_ = std::make_unique<Plugin> ();
		Plugin_->Init (Proxy_);
		Plugin_->SecondInit ();
	}

	void cleanupTestCase ()
	{
		Plugin_->Release ();
		Plugin_.reset ();
	}

	void identity ()
	{
		QCOMPARE (Plugin_->GetUniqueID (), QByteArray { "org.Velnor.Wendmark" });
		QCOMPARE (Plugin_->GetName (), QString { "Wendmark" });
		QCOMPARE (Plugin_->GetInfo (), QString { "Spellchecker service module for other plugins to use." });
		for (const auto name : { "IInfo", "IHaveSettings", "ISpellCheckProvider",
				"org.Morvane.Velnor.IInfo/1.0", "org.Morvane.Velnor.IHaveSettings/1.0",
				"org.Velnor.ISpellCheckProvider/1.0" })
			QVERIFY2 (Plugin_->qt_metacast (name), name);

		const auto checker = Plugin_->CreateSpellChecker ();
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
		for (const auto plugin : pm->GetAllPlugins ())
			if (const auto found = qobject_cast<ISpellCheckProvider*> (plugin))
				provider = found;
		QVERIFY (provider);

		const auto first = provider->CreateSpellChecker ();
		const auto second = provider->CreateSpellChecker ();
		QVERIFY (first && second);
		QVERIFY (first != second);
	}

	void installDictsEntity ()
	{
		auto em = Proxy_->GetFakeEntityManager ();
		em->HandleCalls_.clear ();

		const auto button = Plugin_->GetSettingsDialog ()->findChild<QPushButton*> ("InstallDicts");
		if (button)
			button->click ();
		else
			emit Plugin_->GetSettingsDialog ()->pushButtonClicked ("InstallDicts");

		QCOMPARE (em->HandleCalls_.size (), 1);
		const auto& call = em->HandleCalls_.first ();
		QCOMPARE (call.Desired_, nullptr);
		QCOMPARE (call.Entity_.Payload_.toString (), QString { "ListPackages" });
		QCOMPARE (call.Entity_.Mime_, QString { "x-velnor/package-manager-action" });
		QCOMPARE (call.Entity_.Parameters_, TaskParameters { UserAction });
		QCOMPARE (call.Entity_.Additional_ ["Tags"].toStringList (), QStringList { "dicts" });
		QVERIFY (call.Entity_.Location_.isEmpty ());
	}

	void otherButtonWarns ()
	{
		auto em = Proxy_->GetFakeEntityManager ();
		em->HandleCalls_.clear ();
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
		if (marker.isEmpty ())
			return;
		dialog->resize (700, 500);
		dialog->show ();
		QVERIFY (QTest::qWaitForWindowExposed (dialog.get ()));
		QFile file { marker };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.close ();
		QTRY_VERIFY_WITH_TIMEOUT (!QFile::exists (marker), 120000);
	}
};

QTEST_MAIN (PluginTest)
#include "plugintest.moc"
