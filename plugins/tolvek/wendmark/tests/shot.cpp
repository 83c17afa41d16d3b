// Shows a chat of the fake messenger host with the plug-in over Debian's Hunspell, for
// screenshots: "I cant spel teh word" in the editor; with "menu", the context menu over
// "teh" opens after a second. Prints the shown windows' ids ("tab <id>", "menu <id>").
#include <cstdio>
#include <QApplication>
#include <QContextMenuEvent>
#include <QPluginLoader>
#include <QTextEdit>
#include <QTimer>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakepluginsmanager.h>
#include <tests/support/tolvek/fakechattab.h>
#include <tests/support/tolvek/fakeimaccount.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimprotocol.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <plugins/tolvek/wendmark/plugin.h>

using namespace Velnor;
using namespace Velnor::TestSupport;

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	if (argc < 2)
		return 2;
	const bool menu = argc > 2 && QByteArray { argv [2] } == "menu";

	QPluginLoader loader { QString::fromLocal8Bit (argv [1]) };
	if (!loader.load ())
		return 1;
	const auto core = FakeCoreProxy::Make ();
	core->GetFakePluginsManager ()->AddPlugin (loader.instance ());

	FakeImHost host;
	const auto bob = host.AddEntry (host.AddAccount (host.AddProtocol ("XMPP", "xmpp"), "alice@example.net", "alice"),
			Tolvek::EntryKindContact, "Bob", "bob@example.org");
	Tolvek::Wendmark::Plugin plugin;
	plugin.Init (core);
	host.AddPlugin (&plugin);
	plugin.SecondInit ();

	const auto tab = host.OpenChat (bob);
	tab->setWindowTitle ("Chat with Bob");
	tab->setGeometry (40, 60, 420, 160);
	tab->show ();
	const auto edit = tab->getMsgEdit ();
	edit->setPlainText ("I cant spel teh word, but Bob can.");
	std::printf ("tab %llu\n", static_cast<unsigned long long> (tab->winId ()));
	std::fflush (stdout);

	if (menu)
		QTimer::singleShot (1000, edit, [edit]
				{
					QTimer::singleShot (500, [] {
						if (const auto popup = QApplication::activePopupWidget ())
						{
							std::printf ("menu %llu\n", static_cast<unsigned long long> (popup->winId ()));
							std::fflush (stdout);
						}
					});
					QTextCursor cursor { edit->document () };
					cursor.setPosition (13);
					const auto& point = edit->cursorRect (cursor).center ();
					QContextMenuEvent event { QContextMenuEvent::Mouse, point, edit->viewport ()->mapToGlobal (point) };
					QApplication::sendEvent (edit->viewport (), &event);
				});
	return app.exec ();
}
