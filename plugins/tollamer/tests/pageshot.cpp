// Shows the plug-in's settings page with two accounts and saves what the screen shows of it:
// run it under Xvfb with a window manager (docs/tollamer-settings.png). With "add" after the
// file name it opens the dialog for a new account instead, prints "shown" once it is up and,
// once the dialog is closed (by keys sent to the display), the accounts and quits.
#include <cstdio>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardItemModel>
#include <QtTest>
#include <plugins/tollamer/accountsmanager.h>
#include <plugins/tollamer/servicecatalogue.h>
#include <plugins/tollamer/xmlsettingsmanager.h>
#include <util/util/settingsstorefile.h>
#include <xsd/xmlsettingsdialog.h>

using namespace Velnor;
using namespace Velnor::Tollamer;

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	const auto out = app.arguments ().value (1, "tollamer-settings.png");
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");
	{
		const auto store = Util::OpenSettingsStore ("Morvane", Util::NamedSettingsManager::GetStoreName ("Tollamer"));
		store->beginWriteArray ("Accounts");
		int i = 0;
		for (const auto login : { "alice", "bob.listener" })
		{
			store->setArrayIndex (i++);
			store->setValue ("Service", ServiceCatalogue::DefaultKey);
			store->setValue ("Login", login);
		}
		store->endArray ();
	}

	const ServiceCatalogue catalogue { ServiceCatalogue::DefaultKey, ServiceCatalogue::DefaultHandshakeUrl };
	XmlSettingsManager settings;
	AccountsManager accounts { catalogue };
	Util::XmlSettingsDialog dialog;
	dialog.RegisterObject (&settings, "tollamersettings.xml");
	dialog.SetDataSource ("AccountsView", accounts.GetModel ());
	accounts.LoadAccounts ();

	dialog.resize (640, 400);
	dialog.show ();
	if (!QTest::qWaitForWindowExposed (&dialog))
		return 1;

	if (app.arguments ().value (2) == "add")
	{
		QTimer::singleShot (0, [] { std::printf ("shown\n"); std::fflush (stdout); });
		for (const auto button : dialog.findChildren<QPushButton*> ())
			if (button->text () == "Add...")
				button->click ();
		for (int i = 0; i < accounts.GetModel ()->rowCount (); ++i)
			std::printf ("account: %s\n", qPrintable (accounts.GetModel ()->item (i, 1)->text ()));
		return 0;
	}

	QTest::qWait (300);

	const auto& geometry = dialog.frameGeometry ();
	QGuiApplication::primaryScreen ()->grabWindow (0, geometry.x (), geometry.y (),
			geometry.width (), geometry.height ()).save (out);
	return 0;
}
