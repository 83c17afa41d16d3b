/*
 * Tests ToPaths, ItemsFinder and ItemsDatabase on desktop files and pixmaps written below a
 * temporary root, with fakes for the core proxy and the icon themes. A test either calls update
 * (), whose first scan finishes inside the call, or waits for the scan that the finder's own timer
 * starts. Signal spies count itemsListChanged to tell a new result from a repeated or dropped one.
 */
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <util/xdg/item.h>
#include <util/xdg/itemsdatabase.h>
#include <util/xdg/paths.h>
#include <tests/support/core/fakecoreproxy.h>
#include <tests/support/core/fakeiconthememanager.h>

using namespace Velnor;
using namespace Velnor::Util::XDG;

namespace
{
	void Write (const QString& path, const QByteArray& data)
	{
		QDir {}.mkpath (QFileInfo { path }.absolutePath ());
		QFile file { path };
		if (!file.open (QIODevice::WriteOnly))
			qFatal ("cannot write %s", qPrintable (path));
		// The file is closed when the function returns, so a scan started afterwards sees all of
		// the data.
		file.write (data);
	}

	// The name is also the command, and an application's command is its permanent ID, so FindItem
	// ("A") finds the entry named A.
	QByteArray Entry (const QByteArray& name, const QByteArray& cats, const QByteArray& icon = {})
	{
		return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name +
				"\nCategories=" + cats + "\nIcon=" + icon + "\n";
	}

	// Saves PNG data whatever the extension, so a path ending in .svg gets a PNG too.
	void WritePixmap (const QString& path, const QColor& color)
	{
		QDir {}.mkpath (QFileInfo { path }.absolutePath ());
		QPixmap px { 8, 8 };
		px.fill (color);
		QVERIFY (px.save (path, "PNG"));
	}

	QStringList Names (const QList<Item_ptr>& items)
	{
		QStringList result;
		for (const auto& item : items)
			result << item->GetName ({});
		return result;
	}
}

class ItemsFinderTest : public QObject
{
	Q_OBJECT

	std::unique_ptr<QTemporaryDir> Root_;
	std::shared_ptr<TestSupport::FakeCoreProxy> Proxy_;
	TestSupport::FakeIconThemeManager Icons_;

	QString Apps () const
	{
		return Root_->path () + "/usr/share/applications/";
	}
private slots:
	void init ()
	{
		Root_ = std::make_unique<QTemporaryDir> ();
		Proxy_ = TestSupport::FakeCoreProxy::Make ();
		Icons_.Asked_.clear ();
		Icons_.Missing_.clear ();
		Proxy_->IconThemeManager_ = &Icons_;
	}

	void paths ()
	{
		QCOMPARE (ToPaths ({}), QSet<QString> {});
		QCOMPARE (ToPaths ({ Type::Other }), QSet<QString> {});
		const QSet<QString> apps { "/r/usr/share/applications", "/r/usr/local/share/applications" };
		QCOMPARE (ToPaths ({ Type::Application, Type::URL }, "/r"), apps);

		// The expected message has to be announced before the call that prints it; the test fails
		// if it does not come.
		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown type 7" });
		QCOMPARE (ToPaths ({ static_cast<Type> (7) }), QSet<QString> {});
	}

	void categories ()
	{
		// Utility is named twice, so A is listed twice under it; X-Foo makes no category of its
		// own.
		Write (Apps () + "a.desktop", Entry ("A", "Utility;X-Foo;Utility;"));
		Write (Apps () + "sub/b.DESKTOP", Entry ("B", ""));
		Write (Root_->path () + "/usr/local/share/applications/c.desktop", Entry ("C", "X-Only"));
		Write (Apps () + "noname.desktop", "[Desktop Entry]\nCategories=Utility\n");
		Write (Apps () + ".hidden.desktop", Entry ("H", "Utility"));
		Write (Apps () + "readme.txt", Entry ("T", "Utility"));
		// The requested kind picks the directories, not the entries: this Directory entry is
		// listed in a scan for applications.
		Write (Apps () + "dir.desktop", "[Desktop Entry]\nType=Directory\nName=D\nCategories=Dirs\n");
		// Not a file to the listing: left out without a message.
		QVERIFY (QFile::link ("nowhere.desktop", Apps () + "dangling.desktop"));

		ItemsFinder finder { Proxy_, { Type::Application }, nullptr, Root_->path () };
		QSignalSpy spy { &finder, &ItemsFinder::itemsListChanged };
		QVERIFY (!finder.IsReady ());

		QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "invalid item.*noname.desktop" });
		QTRY_COMPARE_WITH_TIMEOUT (spy.size (), 1, 3000);
		QVERIFY (finder.IsReady ());

		const auto& items = finder.GetItems ();
		QCOMPARE (Names (items ["Utility"]), (QStringList { "A", "A" }));
		QCOMPARE (Names (items [QString {}]), QStringList { "B" });
		QCOMPARE (Names (items ["Dirs"]), QStringList { "D" });
		// These are Utility, Dirs and the empty category of B. X-Foo and X-Only are missing, which
		// is why FindItem ("C") below finds nothing.
		QCOMPARE (items.size (), 3);

		QCOMPARE (finder.FindItem ("A")->GetName ({}), "A");
		QCOMPARE (finder.FindItem ({})->GetName ({}), "D");
		QVERIFY (!finder.FindItem ("C"));
	}

	void noKinds ()
	{
		ItemsFinder finder { Proxy_, { Type::Other }, nullptr, Root_->path () };
		QSignalSpy spy { &finder, &ItemsFinder::itemsListChanged };
		finder.update ();
		// The first scan is signalled even if it finds nothing; later ones only if the result
		// differs.
		QCOMPARE (spy.size (), 1);
		QVERIFY (finder.GetItems ().isEmpty ());

		// The timer's call scans in the pool and finds the same nothing.
		QTest::qWait (1300);
		QCOMPARE (spy.size (), 1);
	}

	void icons ()
	{
		Write (Apps () + "theme.desktop", Entry ("Theme", "C", "themed.svg"));
		Write (Apps () + "pixmap.desktop", Entry ("Pixmap", "C", "pix.png"));
		Write (Apps () + "order.desktop", Entry ("Order", "C", "order"));
		// The theme is asked for the path without ".png". It has no such icon, and the existing
		// file is not loaded by its absolute path either, so the icon stays null.
		Write (Apps () + "absolute.desktop", Entry ("Abs", "C", Root_->path ().toUtf8 () + "/opt/icon.png"));
		Write (Apps () + "none.desktop", Entry ("None", "C;C"));

		// The theme has only "themed".
		Icons_.Missing_ = { "pix", "order", Root_->path () + "/opt/icon" };

		WritePixmap (Root_->path () + "/usr/share/pixmaps/pix.png", Qt::red);
		// Every base and size of ".png" comes before any ".svg".
		WritePixmap (Root_->path () + "/usr/share/icons/hicolor/32x32/apps/order.png", Qt::green);
		// Black has the larger size directory but must lose to the green .png.
		WritePixmap (Root_->path () + "/usr/local/share/icons/hicolor/192x192/apps/order.svg", Qt::black);
		WritePixmap (Root_->path () + "/opt/icon.png", Qt::white);

		ItemsFinder finder { Proxy_, { Type::Application }, nullptr, Root_->path () };
		finder.update ();

		auto color = [&] (const QString& id)
		{
			const auto& icon = finder.FindItem (id)->GetIcon ();
			return icon.isNull () ? QColor {} : icon.pixmap (4, 4).toImage ().pixelColor (1, 1);
		};
		QCOMPARE (color ("Theme"),
				TestSupport::FakeIconThemeManager::MakeIcon ("themed").pixmap (4, 4).toImage ().pixelColor (1, 1));
		QCOMPARE (color ("Pixmap"), QColor { Qt::red });
		QCOMPARE (color ("Order"), QColor { Qt::green });
		QVERIFY (finder.FindItem ("Abs")->GetIcon ().isNull ());
		QVERIFY (finder.FindItem ("None")->GetIcon ().isNull ());

		QVERIFY (Icons_.Asked_.contains ("themed"));
		QVERIFY (Icons_.Asked_.contains ("pix"));
		QVERIFY (Icons_.Asked_.contains (Root_->path () + "/opt/icon"));
		QVERIFY (!Icons_.Asked_.contains (QString {}));
	}

	void symlinkCycle ()
	{
		Write (Apps () + "a/x.desktop", Entry ("X", "C"));
		// Links to the directory itself and up to its parent would make a walk that follows them
		// endless; X listed once shows that the walk ends and repeats nothing.
		QVERIFY (QFile::link (Apps () + "a", Apps () + "a/loop"));
		QVERIFY (QFile::link (Apps (), Apps () + "a/up"));

		ItemsFinder finder { Proxy_, { Type::Application }, nullptr, Root_->path () };
		finder.update ();
		QCOMPARE (Names (finder.GetItems () ["C"]), QStringList { "X" });
	}

	void rescanOnChange ()
	{
		Write (Apps () + "a.desktop", Entry ("A", "C"));
		ItemsDatabase db { Proxy_, { Type::Application }, nullptr, Root_->path () };
		QSignalSpy spy { &db, &ItemsFinder::itemsListChanged };
		db.update ();
		QCOMPARE (spy.size (), 1);
		QTest::qWait (1300);
		// The timer's pool scan makes new items, a different set.
		QTRY_COMPARE (spy.size (), 2);

		Write (Apps () + "b.desktop", Entry ("B", "C"));
		QTRY_COMPARE_WITH_TIMEOUT (spy.size (), 3, 5000);
		QCOMPARE (Names (db.GetItems () ["C"]).size (), 2);

		// Sub-directories are not watched.
		QVERIFY (QDir {}.mkpath (Apps () + "sub"));
		// Creating sub changes the watched directory itself, so this alone causes a rescan and the
		// fourth signal.
		QTRY_COMPARE_WITH_TIMEOUT (spy.size (), 4, 5000);
		Write (Apps () + "sub/c.desktop", Entry ("S", "C"));
		QTest::qWait (500);
		QCOMPARE (spy.size (), 4);
	}

	// The older of two overlapping scans finishes last: its result is dropped.
	void overlappingScans ()
	{
		QSemaphore releaseFirst;
		QAtomicInt calls;
		auto scanner = [&] () -> Cat2Items_t
		{
			// Numbers the scans from 0; scan 1 is the one held back.
			const auto n = calls.fetchAndAddOrdered (1);
			if (n == 1)
				releaseFirst.acquire ();
			// Written after the wait, so that scan 1 cannot touch the shared file while scan 2 is
			// reading it.
			Write (Root_->path () + "/x.desktop", Entry ("Scan" + QByteArray::number (n), "C"));
			return { { "C", { Item::FromDesktopFile (Root_->path () + "/x.desktop") } } };
		};

		ItemsFinder finder { Proxy_, { Type::Application }, scanner, nullptr };
		QSignalSpy spy { &finder, &ItemsFinder::itemsListChanged };
		finder.update ();
		QCOMPARE (Names (finder.GetItems () ["C"]), QStringList { "Scan0" });

		finder.update ();
		// Waits until scan 1 has taken its number, so the next update () does not get it instead.
		QTRY_COMPARE (calls.loadAcquire (), 2);
		finder.update ();
		QTRY_COMPARE (spy.size (), 2);
		QCOMPARE (Names (finder.GetItems () ["C"]), QStringList { "Scan2" });

		// Scan 1 ends only now, after the newer scan 2; neither a signal nor its items may appear.
		releaseFirst.release ();
		QTest::qWait (300);
		QCOMPARE (spy.size (), 2);
		QCOMPARE (Names (finder.GetItems () ["C"]), QStringList { "Scan2" });
	}
};

// Pixmaps need a GUI application object, and timers and pool results need its event loop.
QTEST_MAIN (ItemsFinderTest)
#include "itemsfindertest.moc"
