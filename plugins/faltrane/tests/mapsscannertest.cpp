/*
 * Checks the search for the file mapped at an address, in text laid out like /proc/self/maps. Most
 * tests feed literal text through Scan, which hands it to a MapsScanner in pieces of a chosen
 * size, finishes it and returns the path found, empty if there is none. The last test runs
 * FindMappedFile on the test process itself.
 */
#include <QtTest>
#include <QCoreApplication>
#include <QFileInfo>
#include <mapsscanner.h>

namespace Velnor::Faltrane
{
	namespace
	{
		// The last line has no line break on purpose, so its path can be complete only once Finish
		// is called.
		const QByteArray Maps =
				"00400000-00452000 r-xp 00000000 08:02 173521      /usr/bin/velnor-qt5\n"
				"00651000-00652000 rw-p 00051000 08:02 173521      /usr/bin/velnor-qt5\n"
				"00e03000-00e24000 rw-p 00000000 00:00 0           [heap]\n"
				"7f2c4a000000-7f2c4a021000 rw-p 00000000 00:00 0 \n"
				"7f2c4b000000-7f2c4b1c0000 r-xp 00000000 08:02 135522     /opt/app dir/lib (x).so (deleted)\n"
				"7ffd1a2f0000-7ffd1a311000 rw-p 00000000 00:00 0           [stack]\n"
				"ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0   /last/without/break";

		// outSize must not exceed 256, the size of the local buffer; smaller values test cutting.
		QByteArray Scan (const QByteArray& maps, quintptr address, int chunk, size_t outSize = 256)
		{
			char out [256];
			MapsScanner scanner { address, out, outSize };
			for (int pos = 0; pos < maps.size (); pos += chunk)
				scanner.Feed (maps.constData () + pos, static_cast<size_t> (std::min (chunk, maps.size () - pos)));
			scanner.Finish ();
			return out;
		}

		__attribute__ ((noinline)) void SomeFunction ()
		{
		}
	}

	class MapsScannerTest : public QObject
	{
		Q_OBJECT
	private slots:
		void scan_data ()
		{
			QTest::addColumn<quint64> ("address");
			QTest::addColumn<QByteArray> ("expected");

			QTest::newRow ("first line, start") << 0x400000ull << QByteArray { "/usr/bin/velnor-qt5" };
			// 0x651fff is the last address of its mapping; the next row takes 0x652000, the end,
			// which no longer belongs to it.
			QTest::newRow ("second mapping of the file") << 0x651fffull << QByteArray { "/usr/bin/velnor-qt5" };
			QTest::newRow ("end is outside") << 0x652000ull << QByteArray {};
			QTest::newRow ("heap") << 0xe03010ull << QByteArray {};
			QTest::newRow ("anonymous") << 0x7f2c4a000010ull << QByteArray {};
			QTest::newRow ("blanks and parentheses in the path")
					<< 0x7f2c4b000100ull << QByteArray { "/opt/app dir/lib (x).so (deleted)" };
			QTest::newRow ("stack") << 0x7ffd1a2f0008ull << QByteArray {};
			QTest::newRow ("last line without a break") << 0xffffffffff600400ull << QByteArray { "/last/without/break" };
			QTest::newRow ("not mapped") << 0x10ull << QByteArray {};
		}

		void scan ()
		{
			QFETCH (quint64, address);
			QFETCH (QByteArray, expected);

			// Pieces of 1 byte split the lines at every position, while 4096 passes the whole text
			// at once; the result must not depend on it.
			for (const auto chunk : { 1, 7, 64, 4096 })
				QCOMPARE (Scan (Maps, static_cast<quintptr> (address), chunk), expected);
		}

		void malformedLinesAreSkipped_data ()
		{
			QTest::addColumn<QByteArray> ("maps");

			QTest::newRow ("no range") << QByteArray { "garbage /a\n" };
			QTest::newRow ("no end") << QByteArray { "1000- r-xp 0 0:0 0 /a\n" };
			QTest::newRow ("no blank after the end") << QByteArray { "1000-2000\n" };
			// Twenty digits, more than the 16 of a 64-bit address. The value would still be 0x1000
			// and contain the address sought, so accepting the line would yield "/a".
			QTest::newRow ("too many digits") << QByteArray { "00000000000000001000-2000 r-xp 0 0:0 0 /a\n" };
			QTest::newRow ("empty lines") << QByteArray { "\n\n\n" };
		}

		void malformedLinesAreSkipped ()
		{
			QFETCH (QByteArray, maps);
			// The good line comes second: finding "/b" shows that a bad line neither matches nor
			// spoils the next one.
			QCOMPARE (Scan (maps + "1000-2000 r-xp 0 0:0 0 /b\n", 0x1800, 3), QByteArray { "/b" });
		}

		void longPathIsCut ()
		{
			const QByteArray path = '/' + QByteArray (6000, 'p');
			const auto& line = "1000-2000 r-xp 00000000 08:02 1 " + path + '\n';
			// 16 bytes of output leave room for 15 characters and the terminator.
			QCOMPARE (Scan (line, 0x1000, 100, 16), path.left (15));
			// An overlong line that does not match must not disturb the line after it.
			QCOMPARE (Scan (line + "2000-3000 r-xp 0 0:0 0 /next\n", 0x2000, 100), QByteArray { "/next" });
		}

		void findsThisProgram ()
		{
			char out [4096];
			FindMappedFile (reinterpret_cast<quintptr> (&SomeFunction), out, sizeof (out));
			// Canonical paths on both sides keep symbolic links from making a difference.
			QCOMPARE (QFileInfo { out }.canonicalFilePath (), QFileInfo { QCoreApplication::applicationFilePath () }.canonicalFilePath ());

			// A stack address belongs to no file. The buffer still holds the program's path, so
			// this also shows that it is emptied.
			int local = 0;
			FindMappedFile (reinterpret_cast<quintptr> (&local), out, sizeof (out));
			QCOMPARE (QByteArray { out }, QByteArray {});
		}
	};
}

// Provides the QCoreApplication that applicationFilePath () needs.
QTEST_GUILESS_MAIN (Velnor::Faltrane::MapsScannerTest)
#include "mapsscannertest.moc"
