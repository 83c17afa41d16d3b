/*
 * Tests the lookup of MIME types and icons by file extension, and the check for supported image
 * names. Most tests fill a FakeRegistry, hand it to an ExtensionsData object and then compare both
 * the answers and the log of icon extractions the fake has kept. The platform tests use the real
 * registry instead and so depend on what the system knows. Two tests run lookups from four threads
 * on one shared object.
 */
#include <QtTest>
#include <QMimeDatabase>
#include <QPixmap>
#include <util/sys/extensionsdata.h>

using namespace Velnor::Util;

namespace
{
	// Keys, values and icon files held in memory.
	class FakeRegistry final : public IExtensionsRegistry
	{
	public:
		// Child key names by parent path; the empty path is the root.
		QHash<QString, QStringList> Subkeys_;
		// Key path first, then value name.
		QHash<QString, QHash<QString, QString>> Named_;
		QHash<QString, DefaultValue> Defaults_;
		// Variable names are stored without the percent signs.
		QHash<QString, QString> Env_;
		// Files for which ExtractIcon returns an icon.
		QSet<QString> IconFiles_;

		// One "file#index" entry for each ExtractIcon call, failed ones included. Mutable because
		// the interface method is const.
		mutable QStringList Extracted_;

		std::optional<QStringList> GetSubkeyNames (const QString& path) const override
		{
			// An absent key gives no value at all, which differs from a key with an empty list.
			if (!Subkeys_.contains (path))
				return {};
			return Subkeys_ [path];
		}

		std::optional<QString> ReadNamedValue (const QString& path, const QString& name) const override
		{
			// A missing path yields an empty hash here, so a missing key and a missing name end in
			// the same empty result.
			const auto& values = Named_.value (path);
			if (!values.contains (name))
				return {};
			return values [name];
		}

		std::optional<DefaultValue> ReadDefaultValue (const QString& path) const override
		{
			if (!Defaults_.contains (path))
				return {};
			return Defaults_ [path];
		}

		std::optional<QString> ExpandEnvironment (const QString& text) const override
		{
			auto result = text;
			for (auto i = Env_.begin (); i != Env_.end (); ++i)
				result.replace ('%' + i.key () + '%', i.value ());
			// A percent sign that is left over means an unknown variable, and the whole expansion
			// fails, as with "%Unset%\\x.dll,0".
			if (result.contains ('%'))
				return {};
			return result;
		}

		QIcon ExtractIcon (const QString& file, uint index) const override
		{
			// Logged before the file is checked, so that tests can count unsuccessful attempts
			// too.
			Extracted_ << file + '#' + QString::number (index);
			if (!IconFiles_.contains (file))
				return {};
			QPixmap px { 4, 4 };
			px.fill (Qt::blue);
			return QIcon { px };
		}

		void AddMime (const QString& mime, const QString& extension)
		{
			// Both entries are needed: the list makes the type discoverable, the named value ties
			// it to an extension. The extension is stored as given, with or without a dot.
			Subkeys_ ["Mime\\Database\\Content Type"] << mime;
			Named_ ["Mime\\Database\\Content Type\\" + mime] ["Extension"] = extension;
		}

		void AddExtension (const QString& extension, const QString& contentType, const QString& handler = {})
		{
			// Unlike AddMime, this adds the leading dot itself.
			Subkeys_ [""] << '.' + extension;
			// A null string leaves the value out, while an empty one is stored as an empty value,
			// as for "blank".
			if (!contentType.isNull ())
				Named_ ['.' + extension] ["Content Type"] = contentType;
			if (!handler.isNull ())
				Defaults_ ['.' + extension] = { handler };
		}
	};

	std::shared_ptr<FakeRegistry> MakeRegistry ()
	{
		auto reg = std::make_shared<FakeRegistry> ();
		// One extension has a dot and the next has none, so both spellings in the database are
		// covered.
		reg->AddMime ("image/png", ".png");
		reg->AddMime ("text/plain", "txt");
		reg->AddMime ("application/x-empty", "");
		// Listed as a subkey but without an "Extension" value.
		reg->Subkeys_ ["Mime\\Database\\Content Type"] << "application/x-nokey";
		// Its own type differs from the database's image/png, so a test can tell which of the two
		// wins.
		reg->AddExtension ("png", "image/x-png", "pngfile");
		reg->AddExtension ("mkv", "video/x-matroska");
		reg->AddExtension ("log", "text/plain");
		reg->AddExtension ("blank", "");
		// Root keys without a leading dot, which must not be taken for extensions.
		reg->Subkeys_ [""] << "pngfile" << "*";
		return reg;
	}
}

// A slot whose name ends in _data supplies the rows for the slot of the same name without the
// ending, which Qt Test then runs once per row.
class ExtensionsDataTest : public QObject
{
	Q_OBJECT
private slots:
	void mimeMapping_data ()
	{
		QTest::addColumn<QString> ("extension");
		QTest::addColumn<QString> ("mime");
		QTest::newRow ("dot stripped") << "png" << "image/png";
		QTest::newRow ("dotted form unknown") << ".png" << QString {};
		QTest::newRow ("database wins") << "png" << "image/png";
		QTest::newRow ("own content type") << "mkv" << "video/x-matroska";
		QTest::newRow ("no leading dot in database") << "txt" << "text/plain";
		QTest::newRow ("case-sensitive") << "PNG" << QString {};
		QTest::newRow ("empty content type") << "blank" << QString {};
		// This is "pngfile" without its first character, the name that would turn up if that
		// character were cut off without checking for a dot.
		QTest::newRow ("not a dotted key") << "ngfile" << QString {};
		QTest::newRow ("unknown") << "xyz" << QString {};
	}

	void mimeMapping ()
	{
		QFETCH (QString, extension);
		QFETCH (QString, mime);

		const ExtensionsData data { MakeRegistry () };
		QCOMPARE (data.GetMime (extension), mime);
		// QCOMPARE treats a null and an empty string as equal, so nullness is compared separately.
		QCOMPARE (data.GetMime (extension).isNull (), mime.isNull ());
	}

	void laterMimeReplacesEarlier ()
	{
		auto reg = std::make_shared<FakeRegistry> ();
		// Both spellings come down to the extension "wav", and the type listed later wins.
		reg->AddMime ("audio/x-wav", "wav");
		reg->AddMime ("audio/wav", ".wav");
		QCOMPARE (ExtensionsData { reg }.GetMime ("wav"), QStringLiteral ("audio/wav"));
	}

	void unreadableRegistry ()
	{
		auto reg = std::make_shared<FakeRegistry> ();
		// The value exists, but the list of subkeys that would lead to it does not, so the type
		// cannot be discovered.
		reg->Named_ ["Mime\\Database\\Content Type\\image/png"] ["Extension"] = "png";
		const ExtensionsData data { reg };
		QVERIFY (data.GetMime ("png").isNull ());
		QVERIFY (data.GetExtIcon ("png").isNull ());

		const ExtensionsData nothing { {} };
		QVERIFY (nothing.GetMime ("png").isNull ());
		QVERIFY (nothing.GetMimeIcon ("image/png").isNull ());
	}

	void iconLocation_data ()
	{
		QTest::addColumn<QString> ("location");
		QTest::addColumn<bool> ("expandable");
		// The expected extraction log entry; a null string means that no extraction may be
		// attempted.
		QTest::addColumn<QString> ("extracted");
		QTest::addColumn<bool> ("hasIcon");

		QTest::newRow ("plain") << "C:\\icons.dll,3" << false << "C:\\icons.dll#3" << true;
		QTest::newRow ("quoted file") << "\"C:\\icons.dll\",2" << false << "C:\\icons.dll#2" << true;
		// A negative index and one that is not a number both fall back to 0.
		QTest::newRow ("negative index") << "C:\\icons.dll,-101" << false << "C:\\icons.dll#0" << true;
		QTest::newRow ("not a number") << "C:\\icons.dll,x" << false << "C:\\icons.dll#0" << true;
		QTest::newRow ("expanded") << "%SystemRoot%\\icons.dll,1" << true << "C:\\icons.dll#1" << true;
		// Without exactly one comma the location is rejected before an extraction.
		QTest::newRow ("no comma") << "C:\\icons.dll" << false << QString {} << false;
		QTest::newRow ("two commas") << "C:\\icons.dll,1,2" << false << QString {} << false;
		QTest::newRow ("empty") << "" << false << QString {} << false;
		// Here the extraction is attempted and logged but yields no icon.
		QTest::newRow ("no such icon") << "C:\\other.dll,0" << false << "C:\\other.dll#0" << false;
	}

	void iconLocation ()
	{
		QFETCH (QString, location);
		QFETCH (bool, expandable);
		QFETCH (QString, extracted);
		QFETCH (bool, hasIcon);

		auto reg = MakeRegistry ();
		reg->Env_ ["SystemRoot"] = "C:";
		reg->IconFiles_ << "C:\\icons.dll";
		// mkv has no handler in MakeRegistry, so a failed location cannot be covered up by a
		// handler's icon.
		reg->Defaults_ [".mkv\\DefaultIcon"] = { location, expandable };

		const ExtensionsData data { reg };
		QCOMPARE (data.GetExtIcon ("mkv").isNull (), !hasIcon);
		QCOMPARE (reg->Extracted_, extracted.isNull () ? QStringList {} : QStringList { extracted });
	}

	void iconThroughHandler_data ()
	{
		QTest::addColumn<QString> ("ownLocation");
		QTest::addColumn<QString> ("extracted");
		QTest::newRow ("no own icon") << QString {} << "png.exe#0";
		// The failed expansion leaves no log entry of its own; only the handler's extraction
		// shows.
		QTest::newRow ("own icon fails to expand") << "%Unset%\\x.dll,0" << "png.exe#4";
	}

	void iconThroughHandler ()
	{
		QFETCH (QString, ownLocation);
		QFETCH (QString, extracted);

		auto reg = MakeRegistry ();
		reg->IconFiles_ << "png.exe";
		// The index is taken from the expected entry: "png.exe#4" gives the location "png.exe,4".
		reg->Defaults_ ["pngfile\\DefaultIcon"] = { "png.exe," + extracted.section ('#', 1) };
		if (!ownLocation.isNull ())
			reg->Defaults_ [".png\\DefaultIcon"] = { ownLocation, true };

		const ExtensionsData data { reg };
		QVERIFY (!data.GetExtIcon ("png").isNull ());
		QCOMPARE (reg->Extracted_, QStringList { extracted });
	}

	void iconCache ()
	{
		auto reg = MakeRegistry ();
		reg->IconFiles_ << "mkv.dll";
		reg->Defaults_ [".mkv\\DefaultIcon"] = { "mkv.dll,0" };
		reg->Defaults_ [".log\\DefaultIcon"] = { "missing.dll,0" };

		const ExtensionsData data { reg };
		QVERIFY (!data.GetExtIcon ("MKV").isNull ());
		QVERIFY (!data.GetExtIcon ("mkv").isNull ());
		// Both spellings share one cache entry, so the second request extracts nothing. GetMime,
		// by contrast, tells "PNG" from "png".
		QCOMPARE (reg->Extracted_.size (), 1);

		// A null icon is not kept: the next request tries again.
		QVERIFY (data.GetExtIcon ("log").isNull ());
		QVERIFY (data.GetExtIcon ("log").isNull ());
		// One extraction for mkv plus one for each of the two log requests.
		QCOMPARE (reg->Extracted_.size (), 3);
	}

	void mimeIcon ()
	{
		auto reg = MakeRegistry ();
		reg->IconFiles_ << "mkv.dll";
		reg->Defaults_ [".mkv\\DefaultIcon"] = { "mkv.dll,0" };

		const ExtensionsData data { reg };
		// The type has to be traced back to the extension mkv before its icon can be found.
		QVERIFY (!data.GetMimeIcon ("video/x-matroska").isNull ());
		QVERIFY (data.GetMimeIcon ("video/unknown").isNull ());
		// The type is known through txt and log, but neither has an icon location.
		QVERIFY (data.GetMimeIcon ("text/plain").isNull ());
	}

	void concurrentLookups ()
	{
		auto reg = MakeRegistry ();
		reg->IconFiles_ << "mkv.dll";
		reg->Defaults_ [".mkv\\DefaultIcon"] = { "mkv.dll,0" };
		const ExtensionsData data { reg };

		std::atomic<int> found { 0 };
		std::vector<std::unique_ptr<QThread>> threads;
		for (int i = 0; i < 4; ++i)
			threads.emplace_back (QThread::create ([&]
					{
						// Successes are counted rather than verified here, because a failing
						// QVERIFY would merely return from the lambda.
						for (int j = 0; j < 50; ++j)
							if (!data.GetExtIcon ("mkv").isNull () && data.GetMime ("png") == "image/png")
								++found;
					}));
		for (auto& thread : threads)
			thread->start ();
		for (auto& thread : threads)
			QVERIFY (thread->wait (10000));
		// Four threads with 50 rounds each make 200. The count is read after all of them have
		// finished.
		QCOMPARE (found.load (), 200);
	}

	void platformRegistry ()
	{
		const auto& data = ExtensionsData::Instance ();
		// Comparing addresses shows that Instance() hands out the same object again.
		QCOMPARE (&data, &ExtensionsData::Instance ());
		QCOMPARE (data.GetMime ("png"), QStringLiteral ("image/png"));
		QCOMPARE (data.GetMime ("txt"), QStringLiteral ("text/plain"));
		QVERIFY (data.GetMime ("velnor-no-such-extension").isNull ());
		QVERIFY (data.GetMimeIcon ("application/x-velnor-unknown").isNull ());
	}

	void platformIconsFromThreads ()
	{
		// A fresh object, so that every lookup reaches the icon theme.
		const ExtensionsData data { MakePlatformExtensionsRegistry () };
		QStringList extensions;
		for (const auto& mime : QMimeDatabase {}.allMimeTypes ())
			extensions << mime.suffixes ();
		// Guards against a nearly empty MIME database, with which the loops below would test next
		// to nothing.
		QVERIFY (extensions.size () > 100);
		extensions = extensions.mid (0, 300);

		std::vector<std::unique_ptr<QThread>> threads;
		for (int t = 0; t < 4; ++t)
			threads.emplace_back (QThread::create ([&data, &extensions, t]
					{
						for (int i = 0; i < extensions.size (); ++i)
						{
							// Each thread starts at another place and moves in steps of 7. With
							// 300 extensions thread 1 begins at 131, then 138; as 7 and 300 share
							// no factor, each thread still visits every extension once.
							const auto& ext = extensions [(i * 7 + t * 131) % extensions.size ()];
							// The results are ignored: what counts is that concurrent lookups
							// finish within the time limit.
							data.GetExtIcon (ext);
							data.GetMimeIcon (data.GetMime (ext));
						}
					}));
		for (auto& thread : threads)
			thread->start ();
		for (auto& thread : threads)
			QVERIFY (thread->wait (60000));
	}

	void supportedImageExtension_data ()
	{
		QTest::addColumn<QString> ("name");
		QTest::addColumn<bool> ("supported");
		QTest::newRow ("png") << "picture.png" << true;
		QTest::newRow ("upper case") << "PICTURE.PNG" << true;
		QTest::newRow ("jpeg") << "a.Jpeg" << true;
		// Only the part after the last dot decides, so "txt" is what gets checked.
		QTest::newRow ("last dot counts") << "archive.png.txt" << false;
		QTest::newRow ("several dots") << "a.b.bmp" << true;
		// A bare "png" is a name without an extension.
		QTest::newRow ("no dot") << "png" << false;
		QTest::newRow ("trailing dot") << "file." << false;
	}

	void supportedImageExtension ()
	{
		QFETCH (QString, name);
		QFETCH (bool, supported);
		QCOMPARE (HasSupportedImageExtension (name), supported);
	}
};

// Creates the application object that QPixmap needs and runs the slots. The moc output is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN (ExtensionsDataTest)
#include "extensionsdatatest.moc"
