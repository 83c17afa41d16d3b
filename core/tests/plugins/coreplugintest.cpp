/*
 * Brings up the real core with a fake plug-in beside it, then checks that the core's instance
 * object is registered as a plug-in, is ready before the fake one, and is reflected in the
 * shortcut page and settings tab. The test functions share the Core singleton filled by
 * initTestCase, and cleanupTestCase releases it.
 */
#include <QtTest>
#include <QStackedWidget>
#include <core.h>
#include <plugins/coreinstanceobject.h>
#include <pluginmanager/pluginmanager.h>
#include <shortcuts/shortcutmanager.h>
#include <windows/rootwindowsmanager.h>
#include <windows/settingstab.h>
#include <tests/support/core/fakeplugin.h>

using namespace Velnor;

// The core pseudo-plug-in in the real plug-in manager.
class CorePluginTest : public QObject
{
	Q_OBJECT

	TestSupport::FakePlugin Plugin_ { "org.Velnor.Tests.Later", "A later plugin" };
	bool CoreWasReady_ = false;
private slots:
	void initTestCase ()
	{
		auto& core = Core::Instance ();
		const auto coreObj = core.GetCoreInstanceObject ();
		// Has to be set before Init: the flag captures whether the core object had tab classes
		// while the fake was initialising, which can't be told afterwards.
		Plugin_.OnInit_ = [this, coreObj] { CoreWasReady_ = !coreObj->GetTabClasses ().isEmpty (); };

		core.GetRootWindowsManager ()->Initialize ();
		const auto pm = core.GetPluginManager ();
		pm->AddStaticPlugins ({ &Plugin_ });
		pm->Init (false);
	}

	void cleanupTestCase ()
	{
		Core::Instance ().Release ();
	}

	void coreComesFirst ()
	{
		const auto coreObj = Core::Instance ().GetCoreInstanceObject ();
		QVERIFY (CoreWasReady_);
		QCOMPARE (Core::Instance ().GetPluginManager ()->GetPluginByID ("org.Velnor.CoreInstance"),
				static_cast<QObject*> (coreObj));
	}

	void shortcutPageListsTheCore ()
	{
		const auto coreObj = Core::Instance ().GetCoreInstanceObject ();
		const auto page = coreObj->GetShortcutManager ();
		QVERIFY (page->HasObject (coreObj));
		QCOMPARE (Core::Instance ().GetShortcutProxy (), static_cast<IShortcutProxy*> (page));
		QCOMPARE (page->GetShortcuts (coreObj, "Find.Next"), QKeySequences_t { QKeySequence { "F3" } });

		const auto model = page->GetModel ();
		QCOMPARE (model->rowCount (), 1);
		QCOMPARE (model->index (0, 0).data ().toString (), QString { "Velnor" });
		// Fixed count of rows under the core's entry, so it must follow a change to them.
		QCOMPARE (model->rowCount (model->index (0, 0)), 10);
	}

	void openSettingsOpensTheDashboard ()
	{
		auto& core = Core::Instance ();
		const auto coreObj = core.GetCoreInstanceObject ();
		const auto tab = coreObj->GetSettingsTab ();
		QCOMPARE (tab->GetEntries (), QStringList { "Velnor" });

		// A spy records only what is emitted after its construction, so both must exist before
		// OpenSettings is called.
		QSignalSpy added { coreObj, &CoreInstanceObject::addNewTab };
		QSignalSpy raised { coreObj, &CoreInstanceObject::raiseTab };
		core.GetPluginManager ()->OpenSettings (coreObj);
		QCOMPARE (added.size (), 1);
		QCOMPARE (added.at (0).at (0).toString (), QString { "Settings" });
		QCOMPARE (raised.size (), 1);
		QCOMPARE (tab->GetShownPlugin (), static_cast<QObject*> (coreObj));

		// The tab is in the window's tab widget now.
		QVERIFY (qobject_cast<QStackedWidget*> (tab->parentWidget ()));

		// Settings of a plug-in without a page: the tab opens, nothing else changes.
		core.GetPluginManager ()->OpenSettings (&Plugin_);
		QCOMPARE (tab->GetShownPlugin (), static_cast<QObject*> (coreObj));
		// The spy keeps counting from the first call: one tab then, one now.
		QCOMPARE (added.size (), 2);
	}
};

QTEST_MAIN (CorePluginTest)
#include "coreplugintest.moc"
