/*
 * Runs the core with two faked screens and one plug-in library, and checks that wizard pages are
 * requested a single time and that window 0 alone gets a StartupWizard. The one test slot goes
 * through a whole life of the core: screens and arguments, then plug-ins, then windows, then
 * release. The requests are counted from a string list kept as a property of qApp.
 */
#include <QtTest>
#include <QPluginLoader>
#include <core.h>
#include <pluginmanager/pluginmanager.h>
#include <windows/mainwindow.h>
#include <windows/rootwindowsmanager.h>
#include <windows/screeninfo.h>
#include <windows/startupwizard.h>

using namespace Velnor;

namespace
{
	class TwoScreens : public ScreenInfo
	{
	public:
		int GetScreenCount () const override { return 2; }
		bool IsVirtualDesktop () const override { return true; }
		// Screen 0 spans x 0 to 799 and screen 1 spans x 800 to 1599, so the two lie side by side
		// without overlapping.
		QRect GetScreenGeometry (int screen) const override { return { screen * 800, 0, 800, 600 }; }
		QRect GetAvailableGeometry (int screen) const override { return { screen * 800, 0, 800, 570 }; }
	};

	// Counts exact matches in the log. If the property was not set the list is empty and the
	// result is 0.
	int PageRequests ()
	{
		return qApp->property ("velnor.fixture.log").toStringList ()
				.count ("org.Velnor.Fixture.Wizard:GetWizardPages");
	}
}

// Plug-ins hand out their wizard pages once a process: a window per screen or a new
// window later builds no wizard of its own.
class FirstWindowWizardTest : public QObject
{
	Q_OBJECT
private slots:
	void onlyTheFirstWindow ()
	{
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");

		auto& core = Core::Instance ();
		const auto rootWM = core.GetRootWindowsManager ();
		rootWM->SetScreenInfo (std::make_shared<TwoScreens> ());
		rootWM->SetArguments ({ "velnor-qt5", "--desktop" });

		QPluginLoader loader { VELNOR_FIXTURE_DIR "/libvelnor_wizard.so" };
		const auto plugin = loader.instance ();
		QVERIFY2 (plugin, qPrintable (loader.errorString ()));
		core.GetPluginManager ()->AddStaticPlugins ({ plugin });
		core.GetPluginManager ()->Init (false);

		rootWM->Initialize ();
		QCOMPARE (rootWM->GetWindowsCount (), 2);
		// This third window gets index 2, after the two made for the screens.
		const auto newWindow = rootWM->OpenNewWindow ();
		QVERIFY (newWindow);

		const auto window = [rootWM] (int i) { return rootWM->GetMainWindow (i); };
		// Every window has completed itself once it accepts drops.
		for (int i = 0; i < 3; ++i)
			QTRY_VERIFY_WITH_TIMEOUT (window (i)->acceptDrops (), 10000);

		// Checked only after all three windows have completed, since a wizard built late would
		// otherwise be missed.
		QCOMPARE (PageRequests (), 1);
		QCOMPARE (window (0)->findChildren<StartupWizard*> ().size (), 1);
		QVERIFY (window (0)->findChild<StartupWizard*> ()->isVisible ());
		QVERIFY (window (1)->findChildren<StartupWizard*> ().isEmpty ());
		QVERIFY (window (2)->findChildren<StartupWizard*> ().isEmpty ());

		// Nor does a window made once the wizard is gone.
		const auto wizard = window (0)->findChild<StartupWizard*> ();
		wizard->reject ();
		// The rejected wizard need not leave its parent at once, so its absence is polled for.
		QTRY_VERIFY (window (0)->findChildren<StartupWizard*> ().isEmpty ());
		rootWM->OpenNewWindow ();
		QTRY_VERIFY_WITH_TIMEOUT (window (3)->acceptDrops (), 10000);
		QCOMPARE (PageRequests (), 1);
		QVERIFY (window (3)->findChildren<StartupWizard*> ().isEmpty ());

		core.Release ();
		rootWM->DestroyWindows ();
	}
};

QTEST_MAIN (FirstWindowWizardTest)
#include "firstwindowwizardtest.moc"
