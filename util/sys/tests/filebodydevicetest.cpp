/*
 * Checks that a body read from a file fails for good once the file's size differs from the size
 * the body was given. The data rows choose the given size, how much is read first and what size
 * the file then gets. The test body writes 1000 bytes, opens the file, reads a first part, resizes
 * the file through its path and reads again. That last read must yield the remaining bytes or -1.
 */
#include <QtTest>
#include <QTemporaryDir>
#include <util/sys/filebodydevice.h>

using namespace Velnor::Util;

/** A file's bytes as a body: all of them while its size stays, nothing once it changed. */
class FileBodyDeviceTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;
private slots:
	void sizeKeptOrRefused_data ()
	{
		QTest::addColumn<qint64> ("given");
		QTest::addColumn<qint64> ("readFirst");
		QTest::addColumn<qint64> ("newSize");
		QTest::addColumn<bool> ("fails");

		// given -1: the file's size when the device is made; newSize -1: left as it is.
		QTest::newRow ("unchanged") << qint64 { -1 } << qint64 { 0 } << qint64 { -1 } << false;
		QTest::newRow ("cut before the first read") << qint64 { -1 } << qint64 { 0 } << qint64 { 10 } << true;
		QTest::newRow ("emptied midway") << qint64 { -1 } << qint64 { 400 } << qint64 { 0 } << true;
		QTest::newRow ("grown midway") << qint64 { -1 } << qint64 { 400 } << qint64 { 1001 } << true;
		// Here 1000 of 1000 bytes were already handed out, so the next read would otherwise be a
		// plain end of file. It must still give -1.
		QTest::newRow ("grown once all was read") << qint64 { -1 } << qint64 { 1000 } << qint64 { 2000 } << true;
		QTest::newRow ("cut once all was read") << qint64 { -1 } << qint64 { 1000 } << qint64 { 999 } << true;
		QTest::newRow ("the size its upload began with") << qint64 { 1000 } << qint64 { 0 } << qint64 { -1 } << false;
		// The file itself is never touched in this row: its 1000 bytes against a given size of
		// 1200 are enough to fail.
		QTest::newRow ("another size than its upload began with") << qint64 { 1200 } << qint64 { 0 } << qint64 { -1 } << true;
	}

	void sizeKeptOrRefused ()
	{
		QFETCH (qint64, given);
		QFETCH (qint64, readFirst);
		QFETCH (qint64, newSize);
		QFETCH (bool, fails);

		QByteArray data (1000, Qt::Uninitialized);
		// The values run from 0 to 250 and repeat, so a chunk taken from a wrong offset differs
		// unless it is off by a multiple of 251.
		for (int i = 0; i < data.size (); ++i)
			data [i] = static_cast<char> (i % 251);
		const auto& path = Dir_.filePath ("body.bin");
		{
			// The inner block closes the file, which flushes the bytes before its size is asked
			// for below.
			QFile out { path };
			QVERIFY (out.open (QIODevice::WriteOnly));
			QCOMPARE (out.write (data), qint64 { 1000 });
		}

		const auto file = new QFile { path };
		QVERIFY (file->open (QIODevice::ReadOnly));
		FileBodyDevice body { file, given < 0 ? file->size () : given, nullptr };
		QCOMPARE (body.size (), given < 0 ? qint64 { 1000 } : given);
		QVERIFY (!body.isSequential ());

		const auto& first = body.read (readFirst);
		QCOMPARE (first, data.left (static_cast<int> (readFirst)));
		if (newSize >= 0)
			QVERIFY (QFile::resize (path, newSize));

		QByteArray rest (4096, '\0');
		const auto got = body.read (rest.data (), rest.size ());
		if (fails)
		{
			QCOMPARE (got, qint64 { -1 });
			QVERIFY (body.HasChanged ());
			// And for good: nothing more comes, whatever the file does next.
			if (newSize >= 0)
				QVERIFY (QFile::resize (path, 1000));
			QCOMPARE (body.read (rest.data (), rest.size ()), qint64 { -1 });
			return;
		}
		QCOMPARE (rest.left (static_cast<int> (got)), data.mid (static_cast<int> (readFirst)));
		QVERIFY (body.atEnd ());
		// A complete body ends with 0, which keeps a normal end apart from the -1 of a changed
		// file.
		QCOMPARE (body.read (rest.data (), rest.size ()), qint64 { 0 });
		QVERIFY (!body.HasChanged ());
	}
};

QTEST_GUILESS_MAIN (FileBodyDeviceTest)
#include "filebodydevicetest.moc"
