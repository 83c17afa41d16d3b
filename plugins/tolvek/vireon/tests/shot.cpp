// Shows the plug-in's settings page beside a contact list of the fake messenger host whose
// entries carry their activity icons (events of several kinds and ages), and saves what
// the screen shows: run it under Xvfb with a window manager (docs/tolvek-vireon-*.png).
// Arguments: the output file, then "--page" for the settings page alone.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QtTest>
#include <interfaces/pz/constants.h>
#include <interfaces/pz/entityfields.h>
#include <interfaces/tolvek/tolvekcommon.h>
#include <xsd/xmlsettingsdialog.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/tolvek/fakeimentry.h>
#include <tests/support/tolvek/fakeimhost.h>
#include <plugins/tolvek/vireon/plugin.h>
#include <plugins/tolvek/vireon/xmlsettingsmanager.h>
#include "vireonfixture.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Vireon;

namespace
{
	/** The icons side by side, as a host places them beside an entry. */
	QIcon Row (const QList<QIcon>& icons)
	{
		const int size = 22;
		QPixmap px { size * std::max (1, static_cast<int> (icons.size ())), size };
		px.fill (Qt::transparent);
		QPainter p { &px };
		for (int i = 0; i < icons.size (); ++i)
			p.drawPixmap (i * size, 0, icons [i].pixmap (size, size));
		p.end ();
		return QIcon { px };
	}
}

int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	const auto& args = app.arguments ();
	const auto out = args.value (1, "tolvek-vireon.png");
	const bool pageOnly = args.contains ("--page");
	Test::SetApplicationNames ();

	Test::ManualClock clock;
	{
		XmlSettingsManager settings;
		Test::ClearStore (settings);
	}
	Plugin plugin { clock.Fn () };
	plugin.Init (TestSupport::FakeCoreProxy::Make ());
	plugin.GetSettingsManager ()->setProperty ("FadeoutTime", 10);
	plugin.GetSettingsManager ()->setProperty ("HidingThreshold", 32);

	TestSupport::FakeImHost host;
	const auto protocol = host.AddProtocol ("XMPP", "xmpp");
	const auto alice = host.AddAccount (protocol, "alice@example.net", "alice@example.net");
	const auto bob = host.AddEntry (alice, Tolvek::EntryKindContact, "Bob", "bob@example.org");
	const auto erin = host.AddEntry (alice, Tolvek::EntryKindContact, "Erin", "erin@example.org");
	const auto frank = host.AddEntry (alice, Tolvek::EntryKindContact, "Frank", "frank@example.org");
	const auto room = host.AddEntry (alice, Tolvek::EntryKindRoom, "room@conference.example.net",
			"room@conference.example.net");
	const auto carol = host.AddEntry (alice, Tolvek::EntryKindParticipant, "carol",
			"room@conference.example.net/carol", room);
	host.AddPlugin (&plugin);
	QObject::connect (&host,
			&TestSupport::FakeImHost::notificationRaised,
			&plugin,
			[&plugin] (const Entity& e)
			{
				if (plugin.CouldHandle (e).Priority_ > 0)
					plugin.Handle (e);
			});

	// Frank wrote long ago, the room spoke a while ago, Erin a moment ago, Bob just now.
	host.Receive (frank, "an old message");
	clock.Advance (5 * 60);
	host.Receive (carol, "in the room", {}, false, true);
	clock.Advance (3 * 60);
	host.Receive (erin, "a moment ago");
	clock.Advance (60);
	host.Receive (bob, "just now");
	// Carol's name was mentioned in the room a moment ago.
	auto highlight = host.Notifications_.value (1);
	highlight.Additional_ [PZ::EntityKeyEventType] = PZ::TypeIMMUCHighlightMessage;
	plugin.Handle (highlight);
	QMetaObject::invokeMethod (plugin.GetEventsManager (), "decayRates");

	QWidget window;
	window.setWindowTitle ("Activity icons");
	const auto layout = new QHBoxLayout { &window };
	if (!pageOnly)
	{
		const auto list = new QListWidget;
		list->setIconSize ({ 66, 22 });
		for (const auto entry : { bob, erin, frank, room, carol })
			new QListWidgetItem { Row (host.CollectedIcons_.value (entry->EntryId ())), entry->DisplayName (), list };
		list->setMinimumWidth (320);
		layout->addWidget (list);
	}
	const auto dialog = plugin.GetSettingsDialog ();
	layout->addWidget (dialog.get ());
	window.resize (pageOnly ? 640 : 1000, 560);
	window.move (40, 40);
	window.show ();
	if (!QTest::qWaitForWindowExposed (&window))
		return 1;
	QTest::qWait (300);

	const auto ok = window.screen ()->grabWindow (0).save (out);
	layout->removeWidget (dialog.get ());
	dialog->setParent (nullptr);
	plugin.Release ();
	return ok ? 0 : 1;
}
