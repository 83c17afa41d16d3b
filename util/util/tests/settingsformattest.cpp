/*
 * Compares the program's settings formats with Qt's IniFormat: the same values must give the same
 * bytes, and each format must read the other's files. Further tests cover what goes beyond
 * IniFormat, through real files in a temporary folder: stored counts that their bytes cannot hold,
 * writes that run out of room and the permissions of the store. Write and Read open a QSettings
 * per call. As QSettings caches files by path, several tests give each row a path of its own or
 * delete the old file first.
 */
#include <climits>
#include <sys/stat.h>
#include <QtTest>
#include <QColor>
#include <QDateTime>
#include <QPolygon>
#include <QSettings>
#include <QTemporaryDir>
#include <util/util/settingsformat.h>
#include <util/util/settingsstorefile.h>
#include <tests/support/childprocess.h>
#include <tests/support/messagerecorder.h>
#include <tests/support/storedvariant.h>
#include <tests/support/files.h>

using namespace Velnor::Util;
using Velnor::TestSupport::ReadFile;
using Velnor::TestSupport::WriteFile;

namespace
{
	// Nothing is synced by hand: the QSettings destructor writes the pending changes, so the file
	// is complete when this returns.
	void Write (const QString& path, QSettings::Format format, const QVariantMap& values)
	{
		QSettings settings { path, format };
		for (auto it = values.begin (); it != values.end (); ++it)
			settings.setValue (it.key (), it.value ());
	}

	QVariantMap Read (const QString& path, QSettings::Format format)
	{
		QVariantMap result;
		QSettings settings { path, format };
		for (const auto& key : settings.allKeys ())
			result [key] = settings.value (key);
		return result;
	}

	using Pairs_t = QList<QPair<QString, QString>>;

	// Parts of a stored variant's bytes, in the stream form of its stores.
	QByteArray Streamed (const std::function<void (QDataStream&)>& write)
	{
		QByteArray bytes;
		QDataStream out { &bytes, QIODevice::WriteOnly };
		// The stream version decides how types are laid out; left at the default, the bytes would
		// follow the running Qt instead of the stores.
		out.setVersion (QDataStream::Qt_4_0);
		write (out);
		return bytes;
	}

	// QDataStream writes the count as four big-endian bytes, so Count (1) is 00 00 00 01.
	QByteArray Count (quint32 count)
	{
		return Streamed ([count] (QDataStream& out) { out << count; });
	}
}

class SettingsFormatTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
private slots:
	void initTestCase ()
	{
		// Containers of the kinds the program's components register, read by Qt's own readers.
		qRegisterMetaTypeStreamOperators<QVector<int>> ();
		// Without a comparator, variants holding equal vectors would not compare equal, and the
		// QCOMPAREs of whole maps would fail.
		QMetaType::registerEqualsComparator<QVector<int>> ();
		qRegisterMetaTypeStreamOperators<Pairs_t> ();
		QMetaType::registerEqualsComparator<Pairs_t> ();
	}

	void sameTextAsIni_data ()
	{
		QTest::addColumn<QVariantMap> ("values");

		const auto& withNull = QString::fromLatin1 ("a\0b", 3);
		QTest::newRow ("plain kinds") << QVariantMap
		{
			{ "Bool", true }, { "Int", 65536 }, { "Negative", -7 }, { "Double", -0.125 },
			{ "LongLong", Q_INT64_C (1) << 40 }, { "UInt", 4000000000u }, { "Empty", QString {} }
		};
		// These values hold characters with a meaning of their own in ini text. In Control, 9a
		// follows the character 0x7f: written plainly after a hex escape, its digits would be read
		// as part of that escape.
		QTest::newRow ("strings that need escapes") << QVariantMap
		{
			{ "Separators", "a=b;c,d" }, { "Spaces", " lead and trail " }, { "At", "@Variant(no)" },
			{ "AtAt", "@@x" }, { "Breaks", "one\ntwo\r\tthree" }, { "Quotes", "say \"hi\" \\ there" },
			{ "Control", QString { "\x01\x1f" } + QChar { 0x7f } + "9a" }, { "Null", withNull },
			{ "Unicode", QString::fromUtf8 ("\xc3\x84rger \xe2\x82\xac \xf0\x9f\x98\x80 1f") }
		};
		// A list of one item looks just like a plain string in ini text, and an item starting with
		// @ looks like an encoded value.
		QTest::newRow ("lists") << QVariantMap
		{
			{ "Strings", QStringList { "x", "y z", "a,b", "" } }, { "NoItems", QStringList {} },
			{ "OneItem", QStringList { "only" } }, { "Mixed", QVariantList { 1, "a", QByteArray { "\x01" } } },
			{ "AtItems", QStringList { "@x", "y" } }
		};
		QTest::newRow ("binary and structured values") << QVariantMap
		{
			{ "Bytes", QByteArray { "\x00\x01\xff\x7f)(\"\\", 8 } }, { "Rect", QRect { 1, -2, 30, 40 } },
			{ "Size", QSize { 640, 480 } }, { "Point", QPoint { -5, 6 } },
			{ "DateTime", QDateTime { QDate { 2026, 12, 27 }, QTime { 4, 20 }, Qt::UTC } },
			{ "Date", QDate { 2001, 2, 3 } }, { "Color", QColor { 1, 2, 3, 4 } },
			{ "Map", QVariantMap { { "k", 1 }, { "l", "v" } } }, { "Invalid", QVariant {} },
			{ "Polygon", QPolygon { QVector<QPoint> { { 1, 2 }, { -3, 4 } } } },
			{ "Nested", QVariantList { QVariantList { 1, "x" }, QStringList { "y", "z" } } },
			{ "Vector", QVariant::fromValue (QVector<int> { 1, 2, 3 }) },
			{ "Pairs", QVariant::fromValue (Pairs_t { { "a", "b" }, { "c", "" } }) },
			// Its size wraps around at the ends of int, in Qt's writer and reader alike.
			{ "WideRect", QRect { QPoint { INT_MIN, -5 }, QPoint { INT_MAX, INT_MAX } } }
		};
		// Keys without a group go to the section [General], so a group really named General needs
		// a spelling that keeps it apart from top.
		QTest::newRow ("keys and sections") << QVariantMap
		{
			{ "top", 1 }, { "Group/key", 2 }, { "Group/Sub/Deeper/key", 3 },
			{ "General/y", 5 }, { "with space/and%percent", 6 }, { QString::fromUtf8 ("\xd0\xba\xd0\xbb/\xc3\xa4"), 7 },
			{ "Items/List/1/Item", QByteArray { "\x01\x02" } }, { "Items/List/size", 1 },
			{ "a.b-c_d", 8 }, { "x=y", 9 }, { "[bracket]", 10 }
		};
	}

	// The store's bytes are those IniFormat writes, and each reads the other's file.
	void sameTextAsIni ()
	{
		QFETCH (QVariantMap, values);

		const auto& iniPath = Dir_.filePath ("ini.conf");
		const auto& ownPath = Dir_.filePath ("own.conf");
		// QSettings merges new values into an existing file, so keys of the previous row would
		// otherwise remain.
		QFile::remove (iniPath);
		QFile::remove (ownPath);
		Write (iniPath, QSettings::IniFormat, values);
		Write (ownPath, GetSettingsFormat (), values);

		QCOMPARE (QString::fromLatin1 (ReadFile (ownPath)), QString::fromLatin1 (ReadFile (iniPath)));

		// Qt keeps the stores it wrote in a cache: the files are read under names of their own.
		static int copies = 0;
		// The counter is static, so the names stay unique over all rows. A failed copy gives an
		// empty path.
		const auto& fresh = [this] (const QString& path)
		{
			const auto& copy = Dir_.filePath (QString { "copy%1.conf" }.arg (++copies));
			return QFile::copy (path, copy) ? copy : QString {};
		};
		// What IniFormat reads is the reference, not values: ini text loses types, so true comes
		// back as a string. Against values, just the keys can be compared.
		const auto& expected = Read (fresh (iniPath), QSettings::IniFormat);
		QCOMPARE (expected.keys (), values.keys ());
		QCOMPARE (Read (fresh (iniPath), GetSettingsFormat ()), expected);
		QCOMPARE (Read (fresh (ownPath), QSettings::IniFormat), expected);
		QCOMPARE (ReadIniText (ReadFile (iniPath)), expected);
	}

	// Files edited by hand: comments, blank lines, spaces around "=", CRLF line ends.
	void readsHandEditedText ()
	{
		const QByteArray text = "; a comment\r\n"
				"# another\r\n"
				"\r\n"
				"[General]\r\n"
				"  key  =  value with spaces  \r\n"
				"list = a , \"b \" ,c\r\n"
				"[Group]\r\n"
				"sub\\key=1\r\n"
				"noequals\r\n";
		const auto& path = Dir_.filePath ("edited.conf");
		QVERIFY (WriteFile (path, text));

		const auto& map = ReadIniText (text);
		// The line without an equals sign has no expectation of its own below; the result just has
		// to match Qt's.
		QCOMPARE (map, Read (path, QSettings::IniFormat));
		QCOMPARE (map.value ("key").toString (), "value with spaces");
		// Unquoted items lose the spaces around them, while the quoted one keeps its trailing
		// space.
		QCOMPARE (map.value ("list").toStringList (), (QStringList { "a", "b ", "c" }));
		// The backslash in the key separates groups, which gives Group/sub/key.
		QCOMPARE (map.value ("Group/sub/key").toString (), "1");
	}

	// Qt's list readers reserve the count a stored value announces: a count its bytes
	// cannot hold reads as an invalid value, with one warning naming it, and the store's
	// other keys read as ever.
	void damagedCountsReadAsInvalid_data ()
	{
		// The example sets the type of the stored value; the payload stands for its content,
		// beginning with the count.
		QTest::addColumn<QVariant> ("example");
		QTest::addColumn<QByteArray> ("payload");

		// Announces 2147483647 items, with no bytes for them behind it.
		const auto& huge = Count (0x7fffffff);
		const auto& variantList = Count (QVariant::List);
		const auto& twoItems = Streamed ([] (QDataStream& out) { out << QVariant { 1 } << QVariant { "x" }; });
		QTest::newRow ("variant list") << QVariant { QVariantList {} } << huge;
		QTest::newRow ("string list") << QVariant { QStringList {} } << huge;
		QTest::newRow ("byte array list") << QVariant::fromValue (QByteArrayList {}) << huge;
		QTest::newRow ("polygon") << QVariant { QPolygon {} } << huge;
		QTest::newRow ("vector of a user type") << QVariant::fromValue (QVector<int> {}) << huge;
		QTest::newRow ("pairs of a user type") << QVariant::fromValue (Pairs_t {}) << huge;
		// The outer list's count of 1 is right; its one item is a variant of type List, and the
		// huge count sits in that inner list.
		QTest::newRow ("list in a list") << QVariant { QVariantList {} } << Count (1) + variantList + huge;
		QTest::newRow ("list in a map") << QVariant { QVariantMap {} } <<
				Count (1) + Streamed ([] (QDataStream& out) { out << QString { "k" }; }) + variantList + huge;
		QTest::newRow ("a million counted, two there") << QVariant { QVariantList {} } << Count (1000000) + twoItems;
	}

	void damagedCountsReadAsInvalid ()
	{
		QFETCH (QVariant, example);
		QFETCH (QByteArray, payload);

		const auto& text = Velnor::TestSupport::MakeStoredVariantText ("Group/Damaged", example, payload);
		QVERIFY (!text.isEmpty ());
		static int stores = 0;
		const auto& path = Dir_.filePath (QString { "damaged%1.conf" }.arg (++stores));
		// Kept follows the damaged value in the same section and List is in another, which shows
		// that reading goes on in both.
		QVERIFY (WriteFile (path, text + "Kept=yes\n[Other]\nList=a, b\n"));

		const Velnor::TestSupport::WarningRecorder warnings;
		const QSettings settings { path, GetSettingsFormat () };
		QVERIFY (settings.contains ("Group/Damaged"));
		QVERIFY (!settings.value ("Group/Damaged").isValid ());
		QCOMPARE (settings.value ("Group/Kept").toString (), QString { "yes" });
		QCOMPARE (settings.value ("Other/List").toStringList (), (QStringList { "a", "b" }));
		QCOMPARE (warnings.Warnings ().size (), 1);
		QVERIFY2 (warnings.Warnings ().first ().contains ("reading the damaged value of \"Group/Damaged\" in \"" + path + "\" as an invalid value:"),
				qPrintable (warnings.Warnings ().first ()));
	}

	void storeFileName ()
	{
		QSettings settings { GetSettingsFormat (), QSettings::UserScope, "Morvane", "Velnor" };
		const QSettings native { "Morvane", "Velnor" };
		QCOMPARE (settings.fileName (), native.fileName ());

		const QSettings iniNamed { GetIniSettingsFormat (), QSettings::UserScope, "Morvane", "Velnor_Dravik_" };
		const QSettings ini { QSettings::IniFormat, QSettings::UserScope, "Morvane", "Velnor_Dravik_" };
		QCOMPARE (iniNamed.fileName (), ini.fileName ());
	}

	// A program without organisation name writes its stores where QSettings puts them,
	// and a successful write reads as one.
	void storeWithoutOrganisation ()
	{
		const auto& store = OpenSettingsStore ({}, "NoOrganisation");
		QCOMPARE (store->fileName (), GetUserSettingsFiles ("Unknown Organization", "NoOrganisation").first ());
		store->setValue ("key", 1);
		store->sync ();
		// QSettings itself reports AccessError when the organisation name is empty, so a program
		// that checks status () would take each write for a failure.
		QCOMPARE (store->status (), QSettings::NoError);
		QVERIFY (QFile::exists (store->fileName ()));
		QCOMPARE (OpenSettingsStore ({}, "NoOrganisation")->value ("key").toInt (), 1);
	}

	// A store whose new content does not fit is kept byte for byte, with a warning that
	// names it; IniFormat would have replaced it with the part that fitted.
	void fullDiskKeepsTheStore_data ()
	{
		// Both sizes exceed the 1000 bytes of room the limit leaves, so neither can fit.
		QTest::addColumn<int> ("newBytes");
		QTest::newRow ("a tail smaller than the write buffer") << 3000;
		QTest::newRow ("a value larger than the write buffer") << 100000;
	}

	void fullDiskKeepsTheStore ()
	{
		QFETCH (int, newBytes);

		const auto& path = Dir_.filePath ("store.conf");
		const auto& errPath = Dir_.filePath ("stderr");
		QFile::remove (path);
		QVariantMap values;
		// A hundred values of 20 characters are 2000 already, and the keys come on top, so the
		// store passes the size check below.
		for (int i = 0; i < 100; ++i)
			values [QString { "Group/Key%1" }.arg (i)] = QString { 20, 'a' + i % 26 };
		Write (path, GetSettingsFormat (), values);
		const auto& before = ReadFile (path);
		QVERIFY (before.size () > 2000);

		// The file may grow to its old size plus 1000 bytes, but with Big it would need at least
		// 3000 more. The status is passed back as an int.
		const auto status = Velnor::RunWithFileSizeLimit (before.size () + 1000, errPath, [&]
				{
					QSettings settings { path, GetSettingsFormat () };
					settings.setValue ("Group/Big", QString { newBytes, 'z' });
					settings.sync ();
					return static_cast<int> (settings.status ());
				});
		QCOMPARE (status, static_cast<int> (QSettings::AccessError));
		QCOMPARE (ReadFile (path), before);
		QVERIFY2 (ReadFile (errPath).contains ("the settings store could not be written completely, it is kept as it was: \"" +
				path.toUtf8 () + '"'), ReadFile (errPath).constData ());

		// Nothing is left behind in the folder, and with room the write succeeds.
		QCOMPARE (QDir { Dir_.path () }.entryList ({ "store.conf*" }, QDir::Files), QStringList { "store.conf" });
		{
			QSettings settings { path, GetSettingsFormat () };
			settings.setValue ("Group/Big", QString { newBytes, 'z' });
			settings.sync ();
			QCOMPARE (settings.status (), QSettings::NoError);
		}
		const QSettings check { path, QSettings::IniFormat };
		QCOMPARE (check.value ("Group/Big").toString ().size (), newBytes);
	}

	// The user's settings are private, a new store and one left 0644 by an older version.
	void storeIsPrivate_data ()
	{
		QTest::addColumn<bool> ("old");
		QTest::newRow ("new") << false;
		QTest::newRow ("an old 0644 one") << true;
	}

	void storeIsPrivate ()
	{
		QFETCH (bool, old);
		const auto& path = Dir_.filePath ("private.conf");
		QFile::remove (path);
		if (old)
		{
			QVERIFY (WriteFile (path, "[General]\nold=1\n"));
			QVERIFY (QFile::setPermissions (path,
					QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
		}

		// With umask 022 an ordinary new file gets 0644, so 0600 has to come from the store's
		// writer. The old mask is put back because it holds for the whole process.
		const auto mask = ::umask (022);
		Write (path, GetSettingsFormat (), { { "key", 1 } });
		::umask (mask);
		// Qt reports the owner's rights a second time as those of the current user, hence four
		// flags for 0600.
		QCOMPARE (QFile::permissions (path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
		QCOMPARE (Read (path, QSettings::IniFormat).size (), old ? 2 : 1);
	}
};

QTEST_GUILESS_MAIN (SettingsFormatTest)
#include "settingsformattest.moc"
