/*
 * Checks the icon theme engine with generated icon sets in which an icon's middle pixel tells
 * which file it came from. initTestCase writes the sets alpha and beta to the user's icon folder;
 * most tests then build a Fixture, whose engine already has alpha as its current set. From there
 * they look up icons directly, or set properties such as ActionIcon and TabIcons and let the
 * engine turn them into icons. The last tests cover the shared lock, lookups from several threads
 * and the icon set that ships with the program.
 */
#include <atomic>
#include <thread>
#include <QtTest>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <util/sys/iconthemelock.h>
#include <xsd/tests/testsettingsmanager.h>
#include "themes/iconthemeengine.h"

using namespace Velnor;

namespace
{
	// Icon sets of plain coloured 16 px icons, named after their colours.
	void MakeIconSet (const QString& dir, const QStringList& colors)
	{
		QVERIFY (QDir {}.mkpath (dir + "/16x16/actions"));
		QFile index { dir + "/index.theme" };
		QVERIFY (index.open (QIODevice::WriteOnly));
		// The index names the only icon folder; Qt does not look into folders missing from
		// Directories.
		index.write ("[Icon Theme]\nName=Test\nDirectories=16x16/actions\n\n"
				"[16x16/actions]\nSize=16\nType=Threshold\n");
		for (const auto& color : colors)
		{
			// The colour name serves as both fill and file name, so a test can compare the icon
			// "red" with QColor { "red" }.
			QImage image { 16, 16, QImage::Format_ARGB32 };
			image.fill (QColor { color });
			QVERIFY (image.save (dir + "/16x16/actions/" + color + ".png"));
		}
	}

	QString UserIcons ()
	{
		return QDir::homePath () + "/.velnor/icons/";
	}

	// Reads the middle of the 16 px pixmap. A null icon gives an empty image and thus an invalid
	// colour, which equals none of the named ones.
	QColor ColorOf (const QIcon& icon, QIcon::State state = QIcon::Off)
	{
		return icon.pixmap (16, QIcon::Normal, state).toImage ().pixelColor (8, 8);
	}

	// Engine_ comes last so that it is destroyed before the settings and the temporary folder it
	// was given. It is a pointer because the IconSet property has to be set before the engine is
	// made.
	struct Fixture
	{
		QTemporaryDir ProgramIcons_;
		Test::TestSettingsManager Settings_ { "IconThemeEngineTest" };
		std::unique_ptr<IconThemeEngine> Engine_;

		Fixture ()
		{
			Settings_.setProperty ("IconSet", "alpha");
			Engine_ = std::make_unique<IconThemeEngine> (Settings_, "alpha", ProgramIcons_.path ());
			// An update without actions is enough to make the configured set current, which the
			// lookups rely on.
			Engine_->UpdateIconset ({});
		}
	};
}

class IconThemeEngineTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		MakeIconSet (UserIcons () + "alpha", { "red", "blue", "green" });
		MakeIconSet (UserIcons () + "beta", { "red" });
		// beta's "blue" is really a red picture and its "green" is absent, so a lookup shows which
		// of the two sets answered.
		QFile::copy (UserIcons () + "beta/16x16/actions/red.png", UserIcons () + "beta/16x16/actions/blue.png");
	}

	void listsIconSets ()
	{
		QTemporaryDir program;
		// No icons are needed: a set is listed for its index.theme, which is what "notatheme"
		// lacks.
		MakeIconSet (program.path () + "/alpha", {});
		MakeIconSet (program.path () + "/gamma", {});
		QDir {}.mkpath (program.path () + "/notatheme");

		Test::TestSettingsManager settings { "IconThemeEngineTest" };
		IconThemeEngine engine { settings, "alpha", program.path () };

		// Each directory in its own order; a set in both is listed twice.
		const auto& sets = engine.ListIconSets ();
		// The two user sets come first, in whatever order the folder yields them, hence the
		// sorting. The rest must be exactly the two installed ones, so a stray fifth entry would
		// fail below.
		auto user = sets.mid (0, 2);
		std::sort (user.begin (), user.end ());
		QCOMPARE (user, (QStringList { "alpha", "beta" }));
		auto installed = sets.mid (2);
		std::sort (installed.begin (), installed.end ());
		QCOMPARE (installed, (QStringList { "alpha", "gamma" }));

		// The user's sets are searched first.
		QCOMPARE (QIcon::themeSearchPaths ().value (0), QDir { UserIcons () }.absolutePath ());
	}

	// With an index.theme right in the search path, the folder itself counts as a set, and its
	// name relative to that path is ".".
	void indexInSearchPathListsDot ()
	{
		QTemporaryDir program;
		MakeIconSet (program.path (), {});
		Test::TestSettingsManager settings { "IconThemeEngineTest" };
		IconThemeEngine engine { settings, "alpha", program.path () };
		QVERIFY (engine.ListIconSets ().contains ("."));
	}

	void getIcon_data ()
	{
		QTest::addColumn<QString> ("name");
		QTest::addColumn<QString> ("off");
		QTest::addColumn<bool> ("found");
		QTest::newRow ("present") << "red" << QString {} << true;
		QTest::newRow ("both present") << "red" << "blue" << true;
		QTest::newRow ("missing") << "black" << QString {} << false;
		// One missing name spoils the whole icon: GetIcon returns a null icon rather than one with
		// half its states.
		QTest::newRow ("missing, off present") << "black" << "blue" << false;
		QTest::newRow ("off missing") << "red" << "black" << false;
	}

	void getIcon ()
	{
		QFETCH (QString, name);
		QFETCH (QString, off);
		QFETCH (bool, found);

		Fixture f;
		const auto& icon = f.Engine_->GetIcon (name, off);
		QCOMPARE (!icon.isNull (), found);
		// The On state is read because it comes from the main name, with or without an off name.
		if (found)
			QCOMPARE (ColorOf (icon, QIcon::On), QColor { name });
	}

	void offStateComesFromOffName ()
	{
		Fixture f;
		const auto& icon = f.Engine_->GetIcon ("red", "blue");
		QCOMPARE (ColorOf (icon, QIcon::On), QColor { "red" });
		QCOMPARE (ColorOf (icon, QIcon::Off), QColor { "blue" });
	}

	void cachesUntilFlushed ()
	{
		Fixture f;
		// Icons with an off state are built here, not by Qt's own cache of theme icons.
		const auto first = f.Engine_->GetIcon ("red", "blue").cacheKey ();
		// Copies of one QIcon share their cacheKey, while a newly built icon gets another; equal
		// keys therefore prove that the cache answered.
		QCOMPARE (f.Engine_->GetIcon ("red", "blue").cacheKey (), first);
		// The method is called by name, so it must stay known to the meta-object system;
		// invokeMethod returns false if it is not found.
		QVERIFY (QMetaObject::invokeMethod (f.Engine_.get (), "flushCaches"));
		QVERIFY (f.Engine_->GetIcon ("red", "blue").cacheKey () != first);
	}

	void updatesActions ()
	{
		Fixture f;
		QMenu menu;
		// This action is not passed to UpdateIconset; the engine has to reach it through the menu
		// of withMenu.
		const auto inMenu = menu.addAction ("in menu");
		inMenu->setProperty ("ActionIcon", "green");

		QAction named { "named" };
		named.setProperty ("ActionIcon", "red");
		named.setProperty ("ActionIconOff", "blue");
		QAction withMenu { "with menu" };
		withMenu.setMenu (&menu);

		QPixmap own { 16, 16 };
		own.fill (Qt::yellow);
		// Without an ActionIcon property, an action keeps the icon it already has.
		QAction unnamed { QIcon { own }, "unnamed" };

		QAction watched { "watched" };
		watched.setProperty ("ActionIcon", "red");
		watched.setProperty ("WatchActionIconChange", true);

		f.Engine_->UpdateIconset ({ &named, &withMenu, &unnamed, &watched });
		QCOMPARE (ColorOf (named.icon (), QIcon::On), QColor { "red" });
		QCOMPARE (ColorOf (named.icon (), QIcon::Off), QColor { "blue" });
		QCOMPARE (ColorOf (inMenu->icon ()), QColor { "green" });
		QCOMPARE (ColorOf (unnamed.icon ()), QColor { Qt::yellow });

		// A watched action follows its property; another one does not.
		watched.setProperty ("ActionIcon", "blue");
		QCOMPARE (ColorOf (watched.icon ()), QColor { "blue" });
		named.setProperty ("ActionIcon", "green");
		QCOMPARE (ColorOf (named.icon (), QIcon::On), QColor { "red" });
	}

	void iconSetChangeCallsHandlersOnce ()
	{
		Fixture f;
		int calls = 0;
		// Registered after the Fixture made alpha current, so that first switch is not counted.
		f.Engine_->RegisterChangeHandler ([&calls] { ++calls; });
		const auto before = f.Engine_->GetIcon ("blue");
		QCOMPARE (ColorOf (before), QColor { "blue" });

		QAction action { "action" };
		action.setProperty ("ActionIcon", "blue");
		action.setProperty ("ActionIconOff", "green");
		// The set has not changed here, so this update must not call the handler; the single call
		// counted below belongs to the switch to beta.
		f.Engine_->UpdateIconset ({ &action });
		QCOMPARE (ColorOf (action.icon (), QIcon::On), QColor { "blue" });

		f.Settings_.setProperty ("IconSet", "beta");
		f.Engine_->UpdateIconset ({});
		QCOMPARE (calls, 1);
		QCOMPARE (QIcon::themeName (), QString { "beta" });
		// The cache was emptied: beta's "blue" is red.
		QCOMPARE (ColorOf (f.Engine_->GetIcon ("blue")), QColor { "red" });

		// Updating re-icons from the new set (which lacks "green": no icon).
		action.setProperty ("ActionIconOff", QVariant {});
		// Setting an invalid QVariant removed the property. With it still there, the missing
		// "green" would have made the whole icon null.
		f.Engine_->UpdateIconset ({ &action });
		QCOMPARE (ColorOf (action.icon ()), QColor { "red" });
		QCOMPARE (calls, 1);

		f.Engine_->UpdateIconset ({});
		f.Engine_->UpdateTabIcons ({});
		QCOMPARE (calls, 1);
	}

	void emptyIconSetMeansDefault ()
	{
		QTemporaryDir program;
		Test::TestSettingsManager settings { "IconThemeEngineTest" };
		settings.setProperty ("IconSet", QString {});
		IconThemeEngine engine { settings, "beta", program.path () };
		engine.UpdateIconset ({});
		QCOMPARE (QIcon::themeName (), QString { "beta" });
	}

	void tabIcons ()
	{
		Fixture f;
		QTabWidget tabs;
		tabs.addTab (new QWidget, "one");
		tabs.addTab (new QWidget, "two");
		tabs.addTab (new QWidget, "three");
		// The two spaces are deliberate input: they count as one separator, so "blue" goes to the
		// second tab and the third gets nothing.
		tabs.setProperty ("TabIcons", "red  blue");
		f.Engine_->UpdateTabIcons ({ &tabs });
		QCOMPARE (ColorOf (tabs.tabIcon (0)), QColor { "red" });
		QCOMPARE (ColorOf (tabs.tabIcon (1)), QColor { "blue" });
		QVERIFY (tabs.tabIcon (2).isNull ());
	}

	void managedWidgetServesLaterChildren ()
	{
		Fixture f;
		QWidget window;
		const auto early = new QPushButton { "early", &window };
		early->setProperty ("ActionIcon", "red");
		f.Engine_->ManageWidget (&window);
		QCOMPARE (ColorOf (early->icon ()), QColor { "red" });

		// An action moved in.
		const auto action = new QAction { "later" };
		action->setProperty ("ActionIcon", "blue");
		// The property is set before the move, because the icon is checked right after it, with no
		// event loop in between.
		action->setParent (&window);
		QCOMPARE (ColorOf (action->icon ()), QColor { "blue" });

		// A button and a tool bar made later, served once polished.
		const auto button = new QPushButton { "later", &window };
		// The constructor has already announced the button to its parent, at a time when this
		// property did not exist yet. The icon can therefore only come at a later event.
		button->setProperty ("ActionIcon", "green");
		const auto toolBar = new QToolBar { &window };
		const auto barAction = toolBar->addAction ("bar");
		barAction->setProperty ("ActionIcon", "red");
		const auto tabs = new QTabWidget { &window };
		tabs->addTab (new QWidget, "tab");
		tabs->setProperty ("TabIcons", "blue");

		window.show ();
		QVERIFY (QTest::qWaitForWindowExposed (&window));
		QCOMPARE (ColorOf (button->icon ()), QColor { "green" });
		QCOMPARE (ColorOf (barAction->icon ()), QColor { "red" });
		QCOMPARE (ColorOf (tabs->tabIcon (0)), QColor { "blue" });

		// Grandchildren too: the filter follows the children it served.
		const auto panel = new QWidget { &window };
		panel->show ();
		const auto deep = new QPushButton { "deep", panel };
		deep->setProperty ("ActionIcon", "red");
		// A widget added to a parent that is already visible stays hidden until shown itself, and
		// it is polished no later than that.
		deep->show ();
		// Runs the event loop until the colour appears or the time is up.
		QTRY_COMPARE (ColorOf (deep->icon ()), QColor { "red" });
	}

	// Theme lookups wait for whoever holds the process-wide icon lock.
	void lookupTakesSharedLock ()
	{
		Fixture f;
		std::atomic<bool> done { false };
		// Taken before the thread starts, so the lookup cannot slip through first.
		Util::GetIconThemeMutex ().lock ();
		std::thread lookup { [&]
			{
				f.Engine_->GetIcon ("green");
				done = true;
			} };
		QTest::qWait (200);
		// The flag is copied while the lock is held but tested only after join: a failing QVERIFY
		// returns at once, and destroying a thread that was not joined ends the program.
		const bool doneWhileLocked = done;
		Util::GetIconThemeMutex ().unlock ();
		lookup.join ();

		QVERIFY (!doneWhileLocked);
		QVERIFY (done);
	}

	void lookupsFromThreads ()
	{
		Fixture f;
		std::vector<std::thread> threads;
		std::atomic<int> found { 0 };
		for (int t = 0; t < 4; ++t)
			threads.emplace_back ([&]
				{
					// The remainders mix four requests: i = 0 asks for blue with green, 1 for red
					// alone, 2 for blue alone and 3 for red with green.
					for (int i = 0; i < 200; ++i)
						if (!f.Engine_->GetIcon (i % 2 ? "red" : "blue", i % 3 ? QString {} : "green").isNull ())
							++found;
				});
		// Emptying the cache during the lookups forces icons to be rebuilt while other threads
		// read.
		for (int i = 0; i < 50; ++i)
			QMetaObject::invokeMethod (f.Engine_.get (), "flushCaches");
		for (auto& thread : threads)
			thread.join ();
		// Four threads with 200 lookups each; a single null icon would lower the sum.
		QCOMPARE (found.load (), 800);
	}

	void shippedIconSet ()
	{
		Test::TestSettingsManager settings { "IconThemeEngineTest" };
		// Left empty, the setting gives way to the default passed below, "oxygen".
		settings.setProperty ("IconSet", QString {});
		IconThemeEngine engine { settings, "oxygen", VELNOR_PROGRAM_ICONS_DIR };
		QVERIFY (engine.ListIconSets ().contains ("oxygen"));
		engine.UpdateIconset ({});

		// The icons the core and the utility widgets name.
		for (const auto name : { "edit-clear-locationbar-rtl", "edit-clear-locationbar-ltr", "mail-tagged",
				"edit-undo", "view-fullscreen", "tab-close", "go-previous", "go-next", "configure",
				"application-exit", "edit-find", "configure-shortcuts", "window-close" })
		{
			const auto& icon = engine.GetIcon (name);
			QVERIFY2 (!icon.isNull (), name);
			// The exact size must be on offer, not just a larger picture that could be scaled
			// down.
			QVERIFY2 (icon.availableSizes ().contains (QSize (16, 16)), name);
		}
	}
};

QTEST_MAIN (IconThemeEngineTest)
#include "iconthemeenginetest.moc"
