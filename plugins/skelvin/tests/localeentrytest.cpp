// Locale entries: their stream form, tags, country names, the header value and the choice lists.
#include <QtTest>
#include <QComboBox>
#include <QDataStream>
#include <QLocale>
#include <plugins/skelvin/localetexts.h>
#include <util/network/localeentry.h>

using namespace Velnor::Skelvin;

// Lets QTest keep a stream status in a data column.
Q_DECLARE_METATYPE (QDataStream::Status)

namespace
{
	QByteArray Write (const LocaleEntry& entry)
	{
		QByteArray bytes;
		QDataStream out { &bytes, QIODevice::WriteOnly };
		out << entry;
		return bytes;
	}

	// Builds an entry by hand in the stored layout: one version byte, two 32-bit numbers and a
	// double, 17 bytes together. The free version number allows versions other than the one that
	// the stream operator writes.
	QByteArray EntryBytes (int version, int language, int country, double quality)
	{
		QByteArray bytes;
		QDataStream out { &bytes, QIODevice::WriteOnly };
		out << static_cast<quint8> (version) << qint32 (language) << qint32 (country) << quality;
		return bytes;
	}

	// The list's length prefix alone, so that a test can announce more entries than follow.
	QByteArray Count (quint32 count)
	{
		QByteArray bytes;
		QDataStream out { &bytes, QIODevice::WriteOnly };
		out << count;
		return bytes;
	}

	// A plain triple, compared field by field, because comparing two LocaleEntry values would pass
	// over the quality.
	struct Expected
	{
		int Language_;
		int Country_;
		double Quality_;
	};

	constexpr int German = QLocale::German;
	constexpr int Germany = QLocale::Germany;
	constexpr int Austria = QLocale::Austria;
}

class LocaleEntryTest : public QObject
{
	Q_OBJECT
private slots:
	void initTestCase ()
	{
		// The byte string in entryBytes depends on these two values.
		QCOMPARE (German, 42);
		QCOMPARE (Germany, 82);
		RegisterLocaleEntryTypes ();
	}

	void entryBytes ()
	{
		// Pins the stored form: version 1, language 42 as 2a, country 82 as 52, then 1.0 as an
		// eight-byte double, all big-endian. Lists that are already saved rely on this layout.
		QCOMPARE (Write ({ German, Germany, 1 }).toHex (' '),
				QByteArray { "01 00 00 00 2a 00 00 00 52 3f f0 00 00 00 00 00 00" });
	}

	void readEntry_data ()
	{
		QTest::addColumn<QByteArray> ("bytes");
		QTest::addColumn<bool> ("read");
		QTest::addColumn<QDataStream::Status> ("status");

		// Versions 1 and 2 are read from the same layout; 0 and 3 lie just outside the range that
		// is accepted.
		QTest::newRow ("version 1") << EntryBytes (1, German, Austria, 0.5) << true << QDataStream::Ok;
		QTest::newRow ("version 2") << EntryBytes (2, German, Austria, 0.5) << true << QDataStream::Ok;
		QTest::newRow ("version 3") << EntryBytes (3, German, Austria, 0.5) << false << QDataStream::ReadCorruptData;
		QTest::newRow ("version 0") << EntryBytes (0, German, Austria, 0.5) << false << QDataStream::ReadCorruptData;
	}

	void readEntry ()
	{
		QFETCH (QByteArray, bytes);
		QFETCH (bool, read);
		QFETCH (QDataStream::Status, status);

		// Has to be announced before the read. QTest also fails the test if the warning does not
		// come.
		if (!read)
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown version" });

		// Start values unlike those in the bytes show that a rejected version leaves the entry
		// untouched.
		LocaleEntry entry { 7, 8, 0.25 };
		QDataStream in { bytes };
		in >> entry;
		QCOMPARE (in.status (), status);
		const Expected expected = read ? Expected { German, Austria, 0.5 } : Expected { 7, 8, 0.25 };
		QCOMPARE (entry.Language_, expected.Language_);
		QCOMPARE (entry.Country_, expected.Country_);
		QCOMPARE (entry.Quality_, expected.Quality_);
	}

	void readList_data ()
	{
		QTest::addColumn<QByteArray> ("bytes");
		QTest::addColumn<QList<int>> ("languages");
		QTest::addColumn<int> ("warnings");

		const auto first = EntryBytes (1, German, Germany, 1);
		const auto second = EntryBytes (2, QLocale::English, 0, 0.5);
		const auto unknown = EntryBytes (3, QLocale::French, 0, 0.5);

		QTest::newRow ("two") << Count (2) + first + second << QList<int> { German, QLocale::English } << 0;
		QTest::newRow ("empty") << Count (0) << QList<int> {} << 0;
		QTest::newRow ("no count") << QByteArray {} << QList<int> {} << 0;
		// The count is an upper limit: with 5 announced and two present, the two are kept and no
		// warning is given.
		QTest::newRow ("count above the data") << Count (5) + first + second
				<< QList<int> { German, QLocale::English } << 0;
		// The announced count, over four billion, must not decide how much memory is asked for up
		// front.
		QTest::newRow ("huge count") << Count (0xFFFFFFFF) + first + second
				<< QList<int> { German, QLocale::English } << 0;
		QTest::newRow ("count of the largest list") << Count (0x7FFFFFFF) + first
				<< QList<int> { German } << 0;
		// The unknown entry is the default one, and the list ends there.
		QTest::newRow ("unknown version") << Count (3) + first + unknown + second
				<< QList<int> { German, 0 } << 1;
		// Six bytes hold the version, the whole language and one byte of the country. The entry
		// still comes out as the default one, with language 0 and not English.
		QTest::newRow ("cut entry") << Count (2) + first + second.left (6)
				<< QList<int> { German, 0 } << 0;
	}

	void readList ()
	{
		QFETCH (QByteArray, bytes);
		QFETCH (QList<int>, languages);
		QFETCH (int, warnings);

		for (int i = 0; i < warnings; ++i)
			QTest::ignoreMessage (QtWarningMsg, QRegularExpression { "unknown version" });

		// Starts with an entry so that a read which only appends, or leaves the list alone on
		// empty input, is noticed.
		LocaleEntries_t entries { { 1, 1, 1 } };
		QDataStream in { bytes };
		ReadLocaleEntries (in, entries);

		QList<int> read;
		for (const auto& entry : entries)
			read << entry.Language_;
		QCOMPARE (read, languages);
		// Only the rows that end in a broken entry get here; its quality must be 0, not the 0.5
		// from the bytes.
		if (languages.size () == 2 && languages.last () == 0)
			QCOMPARE (entries.last ().Quality_, 0.);
	}

	// Through QVariant, as the settings store writes and reads the list.
	void listThroughVariant ()
	{
		const LocaleEntries_t entries { { German, Germany, 1 }, { German, 0, 0.9 } };
		QByteArray bytes;
		{
			QDataStream out { &bytes, QIODevice::WriteOnly };
			out << QVariant::fromValue (entries);
		}
		// QVariant stores the type by name and looks that name up on reading, so the registered
		// name is part of the saved format.
		QVERIFY (bytes.contains ("QList<Velnor::Skelvin::LocaleEntry>"));

		QVariant read;
		QDataStream in { bytes };
		in >> read;
		const auto& back = read.value<LocaleEntries_t> ();
		QCOMPARE (back.size (), 2);
		QCOMPARE (back.at (1).Quality_, 0.9);
		// The shorter spelling must lead to the same type, so that a stream that uses it can be
		// read.
		QCOMPARE (QMetaType::type ("QList<LocaleEntry>"), qMetaTypeId<LocaleEntries_t> ());
	}

	void equality ()
	{
		// Equal means the same language and country, so qualities 1 and 0.3 do not matter. The
		// inner parentheses keep the commas in the braces from splitting the macro's argument.
		QVERIFY ((LocaleEntry { German, Germany, 1 } == LocaleEntry { German, Germany, 0.3 }));
		QVERIFY ((LocaleEntry { German, Germany, 1 } != LocaleEntry { German, 0, 1 }));
	}

	void tags_data ()
	{
		QTest::addColumn<int> ("language");
		QTest::addColumn<int> ("country");
		QTest::addColumn<QString> ("tag");

		QTest::newRow ("English, any country") << int (QLocale::English) << 0 << "en";
		QTest::newRow ("German, Germany") << German << Germany << "de-DE";
		QTest::newRow ("German, Austria") << German << Austria << "de-AT";
		QTest::newRow ("German, any country") << German << 0 << "de";
		QTest::newRow ("any language") << 0 << 0 << "*";
		// The country is ignored once the language is any.
		QTest::newRow ("any language, Germany") << 0 << Germany << "*";
		// Three-letter codes stay whole, two-letter ones are not made of their first letters.
		QTest::newRow ("Filipino, any country") << int (QLocale::Filipino) << 0 << "fil";
		QTest::newRow ("Hawaiian, any country") << int (QLocale::Hawaiian) << 0 << "haw";
		QTest::newRow ("Cebuano, any country") << int (QLocale::Cebuano) << 0 << "ceb";
		QTest::newRow ("Asturian, Spain") << int (QLocale::Asturian) << int (QLocale::Spain) << "ast-ES";
		QTest::newRow ("Finnish, any country") << int (QLocale::Finnish) << 0 << "fi";
		QTest::newRow ("Hausa, any country") << int (QLocale::Hausa) << 0 << "ha";
		// Qt has no locale data for these; the tag still names what was chosen.
		QTest::newRow ("Abkhazian, any country") << int (QLocale::Abkhazian) << 0 << "ab";
		QTest::newRow ("Abkhazian, Georgia") << int (QLocale::Abkhazian) << int (QLocale::Georgia) << "ab-GE";
		QTest::newRow ("German, Japan") << German << int (QLocale::Japan) << "de-JP";
		// A country's code need not be two letters: Latin America has the number 419.
		QTest::newRow ("Spanish, Latin America") << int (QLocale::Spanish) << int (QLocale::LatinAmerica) << "es-419";
		// Country 0 becomes the United States only for the C locale; a given country, as in the
		// next row, is kept.
		QTest::newRow ("the C locale") << int (QLocale::C) << 0 << "en-US";
		QTest::newRow ("C, Canada") << int (QLocale::C) << int (QLocale::Canada) << "en-CA";
		// A damaged store may hold any number.
		QTest::newRow ("unknown language") << 100000 << 0 << "";
		QTest::newRow ("negative language") << -5 << Germany << "";
		QTest::newRow ("German, unknown country") << German << 100000 << "de";
		QTest::newRow ("German, negative country") << German << -1 << "de";
	}

	void tags ()
	{
		QFETCH (int, language);
		QFETCH (int, country);
		QFETCH (QString, tag);

		// The default locale must not leak into the any-language tag.
		QLocale::setDefault (QLocale { QLocale::French, QLocale::France });
		QCOMPARE (GetLanguageTag ({ language, country, 1 }), tag);
	}

	void headerValue_data ()
	{
		QTest::addColumn<LocaleEntries_t> ("entries");
		QTest::addColumn<QString> ("value");

		QTest::newRow ("empty") << LocaleEntries_t {} << QString {};
		QTest::newRow ("qualities") << LocaleEntries_t { { German, Germany, 1 }, { German, 0, 0.9 }, { 0, 0, 0.85 } }
				<< "de-DE;q=1, de;q=0.9, *;q=0.85";
		// At most three decimals, and from 0 to 1, whatever the store holds.
		QTest::newRow ("more than three decimals")
				<< LocaleEntries_t { { German, 0, 0.12345 }, { German, 0, 0.9996 }, { German, 0, 0.0004 }, { German, 0, 0.1 / 3 } }
				<< "de;q=0.123, de;q=1, de;q=0, de;q=0.033";
		// NaN fails every ordered comparison, so it goes the same way as -1, to 0; infinity goes
		// with 5, to 1.
		QTest::newRow ("out of range")
				<< LocaleEntries_t { { German, 0, 5 }, { German, 0, -1 }, { German, 0, qQNaN () }, { German, 0, qInf () } }
				<< "de;q=1, de;q=0, de;q=0, de;q=1";
		// A skipped entry must not leave its separator behind.
		QTest::newRow ("an entry without a tag") << LocaleEntries_t { { 100000, 0, 1 }, { German, 0, 0.5 } } << "de;q=0.5";
		QTest::newRow ("only entries without a tag") << LocaleEntries_t { { 100000, 0, 1 } } << "";
	}

	void headerValue ()
	{
		QFETCH (LocaleEntries_t, entries);
		QFETCH (QString, value);
		QCOMPARE (BuildHeaderValue (entries), value);
	}

	void countryNames ()
	{
		// No translator is installed here, so the source text comes back. Germany appears under
		// its own name, not the English one.
		QCOMPARE (GetCountryName (German, 0), QString { "Any country" });
		QCOMPARE (GetCountryName (German, Germany), QString { "Deutschland" });
	}

	void countryChoices_data ()
	{
		QTest::addColumn<int> ("language");
		QTest::newRow ("German") << German;
		QTest::newRow ("English") << int (QLocale::English);
		QTest::newRow ("any language") << 0;
		QTest::newRow ("Esperanto") << int (QLocale::Esperanto);
	}

	void countryChoices ()
	{
		QFETCH (int, language);
		QComboBox box;
		FillCountryChoices (&box, language);
		QVERIFY (box.findData (0) >= 0);
		QCOMPARE (box.itemText (box.findData (0)), QString { "Any country" });
		for (int i = 1; i < box.count (); ++i)
			QVERIFY (box.itemText (i - 1) <= box.itemText (i));
	}

	void languageChoices ()
	{
		QComboBox box;
		FillLanguageChoices (&box);
		// Codes 0 to 338 are 339 numbers, and leaving out the C locale makes 338.
		QCOMPARE (box.count (), 338);
		QCOMPARE (box.findData (int (QLocale::C)), -1);
		for (int i = 1; i < box.count (); ++i)
			QVERIFY (box.itemText (i - 1) <= box.itemText (i));

		// Each item keeps its own code after sorting, the first one too.
		for (const int i : { 0, 1, box.count () / 2, box.count () - 1 })
		{
			// The name is made again from the item's code, which shows up names and codes that
			// were sorted apart.
			box.setCurrentIndex (i);
			const auto code = box.currentData ().toInt ();
			QCOMPARE (box.currentText (), QLocale::languageToString (static_cast<QLocale::Language> (code)));
		}
	}
};

QTEST_MAIN (LocaleEntryTest)
#include "localeentrytest.moc"
