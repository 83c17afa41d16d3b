// Shows the plug-in's settings page with a few locales and saves what the screen shows of it:
// run it under Xvfb with a window manager (docs/skelvin-settings.png).
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QtTest>
#include <plugins/skelvin/plugin.h>
#include <util/network/localeentry.h>
#include <xsd/namedsettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>

using namespace Velnor;

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	const auto out = app.arguments ().value (1, "skelvin-settings.png");
	QCoreApplication::setOrganizationName ("Morvane");
	QCoreApplication::setApplicationName ("Velnor");

	Skelvin::RegisterLocaleEntryTypes ();
	// Stored before the plug-in is created, so that its page has rows to show. The temporary
	// settings object writes the list out when it is destroyed at the end of the statement.
	QSettings { "Morvane", Util::NamedSettingsManager::GetStoreName ("Skelvin") }.setValue ("LocaleEntries",
			QVariant::fromValue (Skelvin::LocaleEntries_t {
				{ QLocale::German, QLocale::Germany, 1 },
				{ QLocale::German, 0, 0.9 },
				{ QLocale::English, QLocale::UnitedKingdom, 0.8 },
				{ QLocale::English, 0, 0.7 },
				{ QLocale::French, QLocale::Canada, 0.55 },
				{ 0, 0, 0.1 }
			}));

	Skelvin::Plugin plugin;
	plugin.Init ({});
	const auto dialog = plugin.GetSettingsDialog ();
	dialog->resize (820, 520);
	dialog->show ();
	if (!QTest::qWaitForWindowExposed (dialog.get ()))
		return 1;
	// An exposed window may not be fully painted or framed yet; the wait keeps the event loop
	// running meanwhile.
	QTest::qWait (300);

	// The frame geometry includes the window manager's decoration, and grabbing window 0 takes
	// that area from the whole screen.
	const auto& geometry = dialog->frameGeometry ();
	QGuiApplication::primaryScreen ()->grabWindow (0, geometry.x (), geometry.y (),
			geometry.width (), geometry.height ()).save (out);
	return 0;
}
