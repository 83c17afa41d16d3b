/*
 * Checks a loader that looks for resources in the user's folder before the shared one, can cache
 * contents and pixmaps, and lists sub-elements in a model that follows the disk. Each test gets
 * fresh folders from init, writes files there, then makes a loader and asks it by relative name.
 * Caching is seen from outside: a QFile means the disk was read and a QBuffer means the cache
 * answered, while pixmaps are told apart by their width.
 */
#include <limits>
#include <QtTest>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <util/sys/resourceloader.h>

using namespace Velnor::Util;

class ResourceLoaderTest : public QObject
{
	Q_OBJECT

	QString RelPath_;
	// Both folders end in a slash, taken from RelPath_, so file names are simply appended.
	QString Local_;
	QString Global_;

	// Missing folders are made first, and Truncate lets a test replace a file to see whether the
	// loader notices.
	static void Write (const QString& path, const QByteArray& data)
	{
		QVERIFY (QDir {}.mkpath (QFileInfo { path }.absolutePath ()));
		QFile file { path };
		QVERIFY (file.open (QIODevice::WriteOnly | QIODevice::Truncate));
		QCOMPARE (file.write (data), data.size ());
	}

	// The side length marks the version of a picture: a width of 4 or 6 later tells which file was
	// loaded.
	static QByteArray Png (int side)
	{
		QImage image { side, side, QImage::Format_ARGB32 };
		image.fill (Qt::red);
		QByteArray data;
		QBuffer buffer { &data };
		buffer.open (QIODevice::WriteOnly);
		image.save (&buffer, "PNG");
		return data;
	}

	// The prefixes are added here, so a test has to prepare or remove the folders before this
	// call.
	std::unique_ptr<ResourceLoader> MakeLoader () const
	{
		auto loader = std::make_unique<ResourceLoader> (RelPath_);
		loader->AddLocalPrefix ();
		loader->AddGlobalPrefix ();
		return loader;
	}

	static QStringList Rows (const QAbstractItemModel *model)
	{
		QStringList result;
		for (int i = 0; i < model->rowCount (); ++i)
			result << model->index (i, 0).data ().toString ();
		return result;
	}
private slots:
	void init ()
	{
		static int counter = 0;
		// Qt Test calls init before each test function and each data row, so the counter gives
		// every one of them its own folder.
		RelPath_ = QString { "vn-rl-test-%1-%2/" }
				.arg (QCoreApplication::applicationPid ())
				.arg (++counter);
		Local_ = QDir::homePath () + "/.velnor/data/" + RelPath_;
		Global_ = QCoreApplication::applicationDirPath () + "/share/" + RelPath_;
		QVERIFY (QDir {}.mkpath (Global_));
	}

	void cleanup ()
	{
		QDir { Global_ }.removeRecursively ();
		QDir { Local_ }.removeRecursively ();
		// An invalid QVariant removes a dynamic property, so the setting made by one row does not
		// reach the next test.
		qApp->setProperty ("no-resource-caching", {});
	}

	void localBeatsGlobal ()
	{
		Write (Local_ + "both.txt", "local");
		Write (Global_ + "both.txt", "global");
		Write (Global_ + "global.txt", "global only");

		const auto loader = MakeLoader ();
		QCOMPARE (loader->GetPath ({ "both.txt" }), Local_ + "both.txt");
		// Names are tried in the order given, and the next one is used when a name is found under
		// neither prefix.
		QCOMPARE (loader->GetPath ({ "missing.txt", "global.txt" }), Global_ + "global.txt");
		QVERIFY (loader->GetPath ({ "missing.txt" }).isNull ());

		const auto dev = loader->Load ("both.txt", true);
		QVERIFY (dev);
		QCOMPARE (dev->readAll (), QByteArray { "local" });
		QVERIFY (!loader->Load ("missing.txt"));

		QStringList listed;
		for (const auto& info : loader->List ({}, { "*.txt" }, QDir::Files))
			listed << info.absoluteFilePath ();
		listed.sort ();
		// both.txt exists under both prefixes but is listed once, with the local path.
		QStringList expected { Local_ + "both.txt", Global_ + "global.txt" };
		expected.sort ();
		QCOMPARE (listed, expected);
	}

	// Nothing of the kind installed is the normal case (the program ships no colour theme):
	// a debug line, and the user's own files are found.
	void nothingInstalled ()
	{
		// The folder made by init has to go before the loader is built, since adding the global
		// prefix is what writes the debug line.
		QVERIFY (QDir { Global_ }.removeRecursively ());
		Write (Local_ + "mine.txt", "local");

		QTest::ignoreMessage (QtDebugMsg, QRegularExpression { "AddGlobalPrefix.* nothing installed in \"" + RelPath_ + "\" under" });
		const auto loader = MakeLoader ();
		QCOMPARE (loader->GetPath ({ "mine.txt" }), Local_ + "mine.txt");
	}

	void iconVariantOrder ()
	{
		Write (Local_ + "icon.png", Png (4));
		Write (Local_ + "icon.svg", "<svg/>");
		Write (Global_ + "other.gif", "gif");
		Write (Global_ + "other.jpg", "jpg");

		const auto loader = MakeLoader ();
		// The order of extensions decides here, not the order of writing: svg comes before png,
		// and jpg before gif. Only paths are looked up, so the contents need not be real images.
		QCOMPARE (loader->GetIconPath ("icon"), Local_ + "icon.svg");
		QCOMPARE (loader->GetIconPath ("other"), Global_ + "other.jpg");
		QVERIFY (loader->GetIconPath ("none").isNull ());
	}

	void relPathNormalised_data ()
	{
		QTest::addColumn<bool> ("leadingSlash");
		QTest::newRow ("plain") << false;
		QTest::newRow ("leading slash") << true;
	}

	void relPathNormalised ()
	{
		QFETCH (bool, leadingSlash);
		Write (Local_ + "file.txt", "x");

		auto rel = RelPath_;
		// The trailing slash is cut off, yet the path below is found, so the loader has to
		// complete the relative path itself.
		rel.chop (1);
		if (leadingSlash)
			rel.prepend ('/');
		ResourceLoader loader { rel };
		loader.AddLocalPrefix ();
		QCOMPARE (loader.GetPath ({ "file.txt" }), Local_ + "file.txt");
	}

	void noCachingByDefault ()
	{
		Write (Local_ + "small.txt", "tiny");
		Write (Local_ + "pic.png", Png (4));

		const auto loader = MakeLoader ();
		QVERIFY (dynamic_cast<QFile*> (loader->Load ("small.txt").get ()));
		QVERIFY (dynamic_cast<QFile*> (loader->Load ("small.txt").get ()));

		QCOMPARE (loader->LoadPixmap ("pic").width (), 4);
		Write (Local_ + "pic.png", Png (6));
		QCOMPARE (loader->LoadPixmap ("pic").width (), 6);
	}

	void contentsCacheLimit_data ()
	{
		QTest::addColumn<int> ("size");
		QTest::addColumn<bool> ("cached");
		// The rows fit a limit of half the cache size: with a size of 1 taken as 1024 bytes, 511
		// is below 512 and is cached, while 512 is not.
		QTest::newRow ("511 bytes") << 511 << true;
		QTest::newRow ("512 bytes") << 512 << false;
	}

	void contentsCacheLimit ()
	{
		QFETCH (int, size);
		QFETCH (bool, cached);

		const QByteArray data (size, 'a');
		Write (Local_ + "file.bin", data);

		const auto loader = MakeLoader ();
		loader->SetCacheParams (1, 0);

		// The first load reads the disk and may fill the cache; the second shows whether it did.
		// Reading the first device to its end must not move the position of the second.
		const auto first = loader->Load ("file.bin", true);
		QVERIFY (dynamic_cast<QFile*> (first.get ()));
		QVERIFY (first->isOpen ());
		QCOMPARE (first->readAll (), data);

		const auto second = loader->Load ("file.bin", true);
		QCOMPARE (dynamic_cast<QBuffer*> (second.get ()) != nullptr, cached);
		QVERIFY (second->isOpen ());
		QCOMPARE (second->readAll (), data);

		// With false the device comes back closed, whether or not its contents were cached.
		const auto unopened = loader->Load ("file.bin", false);
		QVERIFY (!unopened->isOpen ());
	}

	void pixmapCache ()
	{
		Write (Local_ + "pic.png", Png (4));
		const auto loader = MakeLoader ();
		loader->SetCacheParams (64, 0);

		QCOMPARE (loader->LoadPixmap ("pic").width (), 4);
		Write (Local_ + "pic.png", Png (6));
		// The file on disk already has a width of 6, but the cached picture is served until the
		// cache is flushed.
		QCOMPARE (loader->LoadPixmap ("pic").width (), 4);

		loader->FlushCache ();
		QCOMPARE (loader->LoadPixmap ("pic").width (), 6);
		QVERIFY (loader->LoadPixmap ("missing").isNull ());
	}

	void cachingFollowsParams_data ()
	{
		QTest::addColumn<QVariant> ("noCaching");
		QTest::addColumn<int> ("size");
		QTest::addColumn<bool> ("cached");
		QTest::newRow ("no-resource-caching true") << QVariant { true } << 1024 << false;
		// The property is taken by its value as a bool, so the text "true" switches caching off as
		// well.
		QTest::newRow ("no-resource-caching text converting to true") << QVariant { QStringLiteral ("true") } << 1024 << false;
		QTest::newRow ("no-resource-caching false") << QVariant { false } << 1024 << true;
		// The limit in bytes would overflow an int.
		QTest::newRow ("huge size") << QVariant {} << std::numeric_limits<int>::max () << true;
	}

	void cachingFollowsParams ()
	{
		QFETCH (QVariant, noCaching);
		QFETCH (int, size);
		QFETCH (bool, cached);

		Write (Local_ + "small.txt", "tiny");
		qApp->setProperty ("no-resource-caching", noCaching);

		const auto loader = MakeLoader ();
		loader->SetCacheParams (size, 0);
		loader->Load ("small.txt");
		QCOMPARE (dynamic_cast<QBuffer*> (loader->Load ("small.txt").get ()) != nullptr, cached);
	}

	void zeroSizeEmptiesButKeepsLimit ()
	{
		Write (Local_ + "small.txt", "tiny");
		const auto loader = MakeLoader ();
		loader->SetCacheParams (1, 0);
		loader->Load ("small.txt");
		QVERIFY (dynamic_cast<QBuffer*> (loader->Load ("small.txt").get ()));

		loader->SetCacheParams (0, 0);
		// Size 0 empties the cache but leaves the earlier limit of 1 in force. The first load
		// therefore reads the disk and caches again, and the second gets a buffer.
		QVERIFY (dynamic_cast<QFile*> (loader->Load ("small.txt").get ()));
		QVERIFY (dynamic_cast<QBuffer*> (loader->Load ("small.txt").get ()));
	}

	void flushTimer ()
	{
		Write (Local_ + "small.txt", "tiny");
		const auto loader = MakeLoader ();
		loader->SetCacheParams (1, 50);
		loader->Load ("small.txt");
		QVERIFY (dynamic_cast<QBuffer*> (loader->Load ("small.txt").get ()));
		// Several periods of the timer; Load itself caches again, so it is asked once.
		QTest::qWait (300);
		QVERIFY (dynamic_cast<QFile*> (loader->Load ("small.txt").get ()));
	}

	void subElementModel ()
	{
		QVERIFY (QDir {}.mkpath (Local_ + "zeta"));
		QVERIFY (QDir {}.mkpath (Local_ + "shared"));
		QVERIFY (QDir {}.mkpath (Global_ + "shared"));
		QVERIFY (QDir {}.mkpath (Global_ + "alpha"));
		Write (Local_ + "notadir.txt", "x");

		const auto loader = MakeLoader ();
		const auto model = loader->GetSubElemModel ();
		// The model merges both prefixes: "shared" appears once, the plain file is left out and
		// the rows are sorted by name.
		QCOMPARE (Rows (model), (QStringList { "alpha", "shared", "zeta" }));

		QStringList rowsAtSignal;
		connect (loader.get (),
				&ResourceLoader::watchedDirectoriesChanged,
				this,
				[&] { rowsAtSignal = Rows (model); });

		QVERIFY (QDir {}.mkpath (Local_ + "beta"));
		QTRY_COMPARE (Rows (model), (QStringList { "alpha", "beta", "shared", "zeta" }));
		// The signal comes before the model is updated, so a slot that reads the model directly
		// still sees the old rows.
		QCOMPARE (rowsAtSignal, (QStringList { "alpha", "shared", "zeta" }));

		QVERIFY (QDir {}.rmdir (Local_ + "zeta"));
		QTRY_COMPARE (Rows (model), (QStringList { "alpha", "beta", "shared" }));

		QVERIFY (QDir {}.rmdir (Local_ + "shared"));
		// Changes on disk are reported through the event loop, so a spy made after the removal
		// still catches the signal.
		QSignalSpy spy { loader.get (), &ResourceLoader::watchedDirectoriesChanged };
		QVERIFY (spy.wait ());
		// The model changes after the signal, so it gets time to do so. The row must stay, because
		// "shared" still exists under the global prefix.
		QTest::qWait (50);
		QCOMPARE (Rows (model), (QStringList { "alpha", "beta", "shared" }));
	}

	void nameFilters ()
	{
		Write (Local_ + "a.theme", "x");
		Write (Local_ + "b.txt", "x");
		ResourceLoader loader { RelPath_ };
		// With QDir::Files the model lists files instead of folders, and the name filter then
		// drops b.txt.
		loader.SetAttrFilters (QDir::Files);
		loader.SetNameFilters ({ "*.theme" });
		loader.AddLocalPrefix ();
		QCOMPARE (Rows (loader.GetSubElemModel ()), QStringList { "a.theme" });
	}
};

// QPixmap needs a GUI application, so the guiless main would not do here.
QTEST_MAIN (ResourceLoaderTest)
#include "resourceloadertest.moc"
