// Not a test: shows the new-releases tab after a check with missing releases and their
// covers and saves what the screen shows of it: run it under Xvfb with a window manager
// (docs/sornel_hobbrin-tab.png).
#include <QApplication>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <util/qml/rastergraphics.h>
#include <tests/support/flushdeletes.h>
#include <tests/support/qmldocument.h>
#include <tests/support/sornel/fakesornelhost.h>
#include <plugins/sornel/hobbrin/checktab.h>
#include <plugins/sornel/hobbrin/plugin.h>
#include "hobbrintest.h"

using namespace Velnor;
using namespace Velnor::SORNEL::Hobbrin;

namespace
{
	// Paints a gradient with the name on it and saves it as a PNG in the directory. The file is
	// called after the name, with spaces turned into underscores, so a second picture of the same
	// name replaces the first. The URL is good only as long as the directory exists.
	QUrl Picture (const QTemporaryDir& dir, const QString& name, QColor colour)
	{
		QImage image { 260, 260, QImage::Format_RGB32 };
		QPainter painter { &image };
		QLinearGradient gradient { 0, 0, 260, 260 };
		gradient.setColorAt (0, colour.lighter (150));
		gradient.setColorAt (1, colour.darker (200));
		painter.fillRect (image.rect (), gradient);
		painter.setPen (Qt::white);
		auto font = painter.font ();
		font.setPixelSize (26);
		font.setBold (true);
		painter.setFont (font);
		painter.drawText (image.rect ().adjusted (12, 12, -12, -12), Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, name);
		painter.end ();

		const auto& path = dir.filePath (QString { name }.replace (' ', '_') + ".png");
		image.save (path);
		return QUrl::fromLocalFile (path);
	}
}

// Each failure has its own exit code: 3 when the QML document is not installed, 4 when no tab
// arrives, 5 when the check does not end, 6 when the view does not list three artists, 7 when
// pictures are still loading and 2 when the shot can't be saved.
int main (int argc, char **argv)
{
	Util::UseRasterGraphics ();
	QApplication app { argc, argv };
	const auto& out = app.arguments ().value (1, "sornel_hobbrin-tab.png");
	if (TestSupport::InstallQmlDocument ("sornel/hobbrin/CheckView.qml").isEmpty ())
		return 3;

	// Declared before the services, the plug-in and the window, so it is destroyed after them: the
	// directory deletes its files when it goes, and the view loads its pictures from them.
	QTemporaryDir pictures;
	Tests::Services s { Tests::Services::With { true, true, true } };
	for (const auto& [section, key, colour] : std::initializer_list<std::tuple<QString, QString, QColor>>
			{
				{ "TextView", "TopColor", "#fbfbfd" }, { "TextView", "BottomColor", "#e4e8ef" },
				{ "TextView", "TitleTextColor", "#1d2a3a" }, { "TextView", "TextColor", "#263445" },
				{ "TextBox", "TopColor", "#ffffff" }, { "TextBox", "BorderColor", "#b8c2d0" },
				{ "TextBox", "HighlightTopColor", "#4a7fc1" }, { "TextBox", "TitleTextColor", "#1d2a3a" },
				{ "TextBox", "TextColor", "#33414f" }, { "ToolButton", "TopColor", "#eef1f5" },
				{ "ToolButton", "BorderColor", "#9aa6b4" }, { "ToolButton", "TextColor", "#1d2a3a" }
			})
		s.Colors_.SetColor (section, key, colour);

	TestSupport::FakeSornelHost host;
	// The collection goes into the host's proxy, not into s.Sornel_, and is filled before the
	// plug-in is added to the host.
	auto& artists = host.GetSornelProxy ()->Artists_;
	// Each entry holds the artist, the albums in the collection, the releases missing from it and
	// the picture's colour. Nautilus and Mashina miss nothing, so three of the five artists are
	// expected in the checked list below.
	const QList<std::tuple<QString, QList<QPair<QString, int>>, QStringList, QColor>> collection
	{
		{ "Kino", { { "Blood Type", 1988 }, { "Star Called Sun", 1989 } }, { "Black Album", "Last Hero", "Night" }, "#a4452e" },
		{ "The Doors", { { "Strange Days", 1967 }, { "L.A. Woman", 1971 } }, { "Morrison Hotel", "Waiting for the Sun" }, "#2e6da4" },
		{ "Aquarium", { { "Radio Africa", 1983 } }, { "Triangle", "Taboo", "Silver Day" }, "#3f8f3a" },
		{ "Nautilus", { { "Separation", 1986 } }, {}, "#7a3fa4" },
		{ "Mashina", { { "Good Hour", 1985 } }, {}, "#a48a2e" }
	};
	int id = 0;
	for (const auto& [name, albums, missing, colour] : collection)
	{
		artists << TestSupport::FakeSornelProxy::MakeArtist (++id, name, albums);
		QList<Media::ReleaseInfo> releases;
		int year = 1990;
		// The owned albums are reported with their own names and years, so they match the
		// collection and don't count as missing.
		for (const auto& album : albums)
			releases << Fixture::DiscoProvider::MakeRelease ("have" + album.first, album.first, album.second);
		for (const auto& release : missing)
		{
			// The missing releases get made-up years from 1991 on. The year also varies the
			// cover's shade: Kino's 1991, 1992 and 1993 give factors of 120, 90 and 100, which is
			// lighter, slightly darker and unchanged.
			releases << Fixture::DiscoProvider::MakeRelease ("r" + release, release, ++year);
			if (release != "Taboo")
				s.Art_.SetCovers (release, { Picture (pictures, release, QColor { colour }.lighter (90 + 10 * (year % 4))) });
		}
		s.Disco_.SetReleases (name, releases);
		s.Bio_.SetPicture (name, Picture (pictures, name, colour));
	}
	s.Disco_.SetAutoAnswer (true);
	s.Art_.SetAutoAnswer (true);
	s.Bio_.SetAutoAnswer (true);

	Plugin plugin;
	plugin.Init (s.Proxy_);
	host.AddPlugin (&plugin);

	QMainWindow window;
	window.setWindowTitle ("Hobbrin - Velnor");
	// Connected before the tab is requested, since the tab is handed over only through this
	// signal. Without it the window would have no central widget and the program would end with 4.
	QObject::connect (&plugin, &Plugin::addNewTab,
			[&window] (const QString&, QWidget *tab) { window.setCentralWidget (tab); });
	plugin.TabOpenRequested ("org.Velnor.SORNEL.Hobbrin.CheckTab");
	const auto tab = qobject_cast<CheckTab*> (window.centralWidget ());
	if (!tab)
		return 4;
	window.addToolBar (tab->GetToolBar ());
	window.resize (1180, 720);
	window.show ();

	tab->GetToolBar ()->actions ().value (0)->trigger ();
	if (!QTest::qWaitFor ([tab] { return !tab->IsRunning (); }, 60000))
		return 5;
	const auto root = tab->GetView ()->rootObject ();
	const auto checked = root ? root->findChild<QQuickItem*> ("checkedListView") : nullptr;
	if (!checked || !QTest::qWaitFor ([checked] { return checked->property ("count").toInt () == 3; }, 60000))
		return 6;
	// Every picture is decoded before the shot.
	const auto loaded = [root]
	{
		for (const auto image : root->findChildren<QQuickItem*> ())
			if (image->inherits ("QQuickImage") && image->property ("status").toInt () == 2)
				return false;
		return true;
	};
	if (!QTest::qWaitFor (loaded, 30000))
		return 7;
	// The decoded pictures reach the screen with the next frames.
	QTest::qWait (500);

	// The area includes the frame that the window manager draws. It is cut out of the whole
	// screen, so a window lying over this one would be in the picture too.
	const auto& area = window.frameGeometry ();
	const auto shot = window.screen ()->grabWindow (0, area.x (), area.y (), area.width (), area.height ());
	plugin.Release ();
	return shot.save (out) ? 0 : 2;
}
