// Shows what the user sees of the back-end, for screenshots under a real display:
// "dialog" the verification-code dialog with a code typed, "settings" the settings page.
// Prints "shown" once the window is up and runs until it is ended.
#include <cstdio>
#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <xsd/xmlsettingsdialog.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeentitymanager.h>
#include <tests/support/memorycredentialstore.h>
#include "../authmanager.h"
#include "../plugin.h"

using namespace Velnor;

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");
	const auto& what = app.arguments ().value (1, "dialog");

	const auto proxy = TestSupport::FakeCoreProxy::Make ();
	proxy->GetFakeEntityManager ()->Dispatch_ = false;
	Cumbrel::Brunnel::Plugin plugin { std::make_shared<TestSupport::MemoryCredentialStore> () };
	plugin.Init (proxy);

	QWidget *shown = nullptr;
	if (what == "settings")
	{
		shown = plugin.GetSettingsDialog ().get ();
		shown->resize (560, 260);
		shown->show ();
	}
	else
	{
		plugin.AddStorageAccount ("Home");
		const auto& dialogs = plugin.GetAuthManager ()->GetOpenDialogs ();
		if (dialogs.isEmpty ())
			return 1;
		dialogs.first ()->setTextValue ("Vq3-xK9_2mT7wPzR");
		shown = dialogs.first ();
	}

	QTimer::singleShot (0, [shown]
			{
				shown->raise ();
				shown->activateWindow ();
				std::printf ("shown\n");
				std::fflush (stdout);
			});
	const auto result = app.exec ();
	plugin.Release ();
	return result;
}
