// Shows a timeline tab against the loopback service, as the program places it, and saves
// what the screen shows of it: run it under Xvfb with a window manager.
//   tabshot <file> [icon theme dir]             the timeline with avatars (docs/kestrun-timeline.png)
//   tabshot <file> [icon theme dir] --authorise the tab before the account is authorised, with the
//                                               service's page the browser was handed (docs/kestrun-authorise.png)
//   tabshot <file> [icon theme dir] --settings  the settings page (docs/kestrun-settings.png)
//   tabshot <file> [icon theme dir] --photos    statuses with photos, one of media sharing a short address
#include <QApplication>
#include <QBuffer>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>
#include <plugins/tolvek/kestrun/twitterpage.h>
#include <plugins/tolvek/kestrun/xmlsettingsmanager.h>
#include <xsd/xmlsettingsdialog.h>
#include "kestruntestkit.h"

using namespace Velnor;
using namespace Velnor::Tolvek::Kestrun;
using namespace Velnor::Tolvek::Kestrun::Test;

namespace
{
	// Draws a round avatar with a letter in the middle and returns it encoded as PNG.
	QByteArray AvatarPng (const QColor& colour, QChar letter)
	{
		QImage image { 48, 48, QImage::Format_ARGB32 };
		// A new QImage holds uninitialised pixels, so the corners outside the circle have to be
		// cleared first.
		image.fill (Qt::transparent);
		QPainter painter { &image };
		painter.setRenderHint (QPainter::Antialiasing);
		painter.setBrush (colour);
		painter.setPen (Qt::NoPen);
		// One pixel is left free on each side, so the smoothed edge of the circle is not cut off.
		painter.drawEllipse (image.rect ().adjusted (1, 1, -1, -1));
		painter.setPen (Qt::white);
		auto font = painter.font ();
		font.setPixelSize (26);
		font.setBold (true);
		painter.setFont (font);
		painter.drawText (image.rect (), Qt::AlignCenter, letter);
		// Painting has to be finished before the image is saved. The buffer needs no open() call,
		// as the image writer opens it.
		painter.end ();
		QByteArray png;
		QBuffer buffer { &png };
		image.save (&buffer, "PNG");
		return png;
	}

	// The actions name their icon in the "ActionIcon" property; here it is looked up in the
	// current theme. Actions without a name keep what they have.
	void SetIcons (const QList<QAction*>& actions)
	{
		for (const auto action : actions)
		{
			const auto& name = action->property ("ActionIcon").toString ();
			if (!name.isEmpty ())
				action->setIcon (QIcon::fromTheme (name));
		}
	}

	// Grabs the area of the screen rather than the widget, so the frame drawn by the window
	// manager is included. The window has to be visible and uncovered, or whatever lies above it
	// is saved.
	bool Grab (QWidget *window, const QString& out)
	{
		const auto& area = window->frameGeometry ();
		return window->screen ()->grabWindow (0, area.x (), area.y (), area.width (), area.height ()).save (out);
	}
}

// Returns 0 when the picture was saved, 1 when the service or the window did not come up, 2 when
// saving failed and 3 when the awaited content did not arrive within 30 seconds.
int main (int argc, char **argv)
{
	QApplication app { argc, argv };
	auto args = app.arguments ();
	// removeAll() returns how many it removed, so the flags may stand anywhere; afterwards index 1
	// is the file and index 2 the icon theme directory.
	const bool authorise = args.removeAll ("--authorise");
	const bool settings = args.removeAll ("--settings");
	const bool photos = args.removeAll ("--photos");
	const auto out = args.value (1, "kestrun-timeline.png");
	if (args.size () > 2)
	{
		QIcon::setThemeSearchPaths ({ args.at (2) });
		QIcon::setThemeName ("oxygen");
	}

	// Started before the harness is built, so the plug-in finds the host and the keys in the
	// settings, and declared before it, so it is destroyed after it.
	MicroblogService service;
	if (!service.Start ())
		return 1;
	auto& server = service.GetServer ();
	const QList<QPair<QByteArray, QColor>> users
	{
		{ "alice", QColor { 0xd0, 0x45, 0x45 } },
		{ "bob", QColor { 0x2e, 0x7d, 0x32 } },
		{ "carol", QColor { 0x1e, 0x63, 0xb4 } },
		{ "dave", QColor { 0x8e, 0x44, 0xad } }
	};
	for (const auto& [name, colour] : users)
		server.SetResponse ("/avatars/" + name + ".png", AvatarPng (colour, QChar (name.at (0)).toUpper ()), 200, "image/png");

	QList<QPair<int, QByteArray>> texts
	{
		{ 0, "Release 2.1 is out, notes at https://example.com/notes #release" },
		{ 1, "@alice congratulations, the new tab restore works nicely" },
		{ 2, "Reading about #qt5 item delegates this morning" },
		{ 3, "Lunch at the usual place? @bob @carol" },
		{ 0, "Slides from today's talk: http://example.org/talk.pdf" },
		{ 2, "Rain again. Good day for fixing bugs." },
		{ 1, "#release checklist done, tagging now" },
		{ 3, "Has anyone tried the offline mode yet?" }
	};
	// Photos: a status whose six media share one short address (each medium's address holds
	// it too), and one with a photo of its own.
	const QByteArray shortUrl = "http://t.co/x";
	QByteArray sharedMedia;
	for (int i = 0; i < 6; ++i)
		sharedMedia += QByteArray { i ? "," : "" } + "{\"type\":\"photo\",\"url\":\"" + shortUrl +
				"\",\"media_url_https\":\"https://pbs.example.com/" + shortUrl + "/" + QByteArray::number (i) + ".jpg\"}";
	// Further fields by index into the texts; a status without an entry gets none. The indexes 0
	// and 1 belong to the shorter list set for the photos.
	QHash<int, QByteArray> extras;
	if (photos)
	{
		texts = {
			{ 0, "The view from the ridge " + shortUrl + " and the way down " + shortUrl },
			{ 1, "Our new office http://t.co/y" },
			{ 2, "Reading about #qt5 item delegates this morning" }
		};
		extras [0] = ",\"entities\":{\"media\":[" + sharedMedia + "]}";
		extras [1] = ",\"entities\":{\"media\":[{\"type\":\"photo\",\"url\":\"http://t.co/y\","
				"\"media_url_https\":\"https://pbs.example.com/office.jpg\"}]}";
	}

	QByteArrayList statuses;
	// Runs backwards, so the highest id comes first in the reply: 1007 down to 1000 for eight
	// texts.
	for (int i = texts.size () - 1; i >= 0; --i)
	{
		const auto& name = users [texts [i].first].first;
		const auto& avatar = server.GetUrl ("/avatars/" + name + ".png").toEncoded ();
		// The times rise with the id: text 0 is from 09:10, text 4 from 10:34 and text 7 from
		// 10:52. The minutes fit for up to nine texts; a tenth would get minute 64.
		const auto& created = QString::asprintf ("Mon Jan 05 %02d:%02d:30 +0000 2015", 9 + i / 4, 10 + i * 6).toLatin1 ();
		statuses << StatusJson (QByteArray::number (1000 + i), texts [i].second,
				",\"created_at\":\"" + created + "\"" + extras.value (i),
				"{\"screen_name\":\"" + name + "\",\"profile_image_url\":\"" + avatar + "\"}");
	}
	service.SetBody ("/1.1/statuses/home_timeline.json", "[" + statuses.join (',') + "]");

	PluginHarness harness;
	if (settings)
	{
		const auto dialog = harness.Plugin_.GetSettingsDialog ();
		QMainWindow window;
		// The window takes ownership of the dialog, which the pointer above owns as well. It is
		// taken out again below, before the window is destroyed, so that it is not deleted twice.
		window.setCentralWidget (dialog.get ());
		window.setWindowTitle ("Settings - Velnor");
		window.resize (640, 360);
		window.move (20, 20);
		window.show ();
		if (!QTest::qWaitForWindowExposed (&window))
			return 1;
		QTest::qWait (500);
		const auto saved = Grab (&window, out);
		window.takeCentralWidget ();
		return saved ? 0 : 2;
	}

	if (!authorise)
	{
		// The pair has to be in the storage before the tab opens; the tab then loads its timeline
		// instead of sending the user to the browser.
		const auto& pair = service.Get ().IssueAccessToken ();
		harness.StorePair (QString::fromLatin1 (pair.Token_), QString::fromLatin1 (pair.Secret_));
	}
	harness.Plugin_.TabOpenRequested (harness.Plugin_.HomeTC_.TabClass_);
	const auto page = harness.LastPage ();

	QMainWindow window;
	const auto central = new QWidget;
	const auto layout = new QVBoxLayout { central };
	layout->addWidget (page);
	window.setCentralWidget (central);
	window.addToolBar (page->GetToolBar ());
	SetIcons (page->GetToolBar ()->actions ());
	window.setWindowTitle ("Own timeline - Velnor");
	window.resize (760, 640);
	window.move (20, 20);
	window.show ();
	if (!QTest::qWaitForWindowExposed (&window))
		return 1;

	// The list is found by its object name, so renaming it in the page breaks this lookup.
	const auto list = page->findChild<QListWidget*> ("TwitList_");
	if (authorise)
	{
		// The browser was handed the service's page: show its address under the empty list.
		if (!QTest::qWaitFor ([&] { return !harness.BrowserUrls ().isEmpty (); }, 30000))
			return 3;
		const auto note = new QLabel { "Handed to the browser: " + harness.BrowserUrls ().first ().toString () };
		note->setWordWrap (true);
		layout->addWidget (note);
		QTest::qWait (1500);
	}
	else
	{
		// Ready once every status is listed and every author has an avatar. The recorded request
		// makes sure that the pictures really came from the service.
		const auto ready = [&]
		{
			if (list->count () != texts.size ())
				return false;
			for (int i = 0; i < list->count (); ++i)
				if (list->item (i)->data (Qt::UserRole).value<Tweet_ptr> ()->GetAuthor ()->GetAvatar ().isNull ())
					return false;
			return service.GetRequests ("/avatars/alice.png").size () > 0;
		};
		if (!QTest::qWaitFor (ready, 30000))
			return 3;
		// The rebuild after the last avatar.
		QTest::qWait (2500);
		// Selects the second row, so the picture shows a selected status too.
		list->setCurrentRow (1);
	}
	// Gives the window time to paint the last change before the screen is read.
	QTest::qWait (300);
	const auto saved = Grab (&window, out);
	// The harness deletes the pages it opened. The window is destroyed before the harness and
	// would take the page along as its child, so the page is detached first.
	layout->removeWidget (page);
	page->setParent (nullptr);
	return saved ? 0 : 2;
}
