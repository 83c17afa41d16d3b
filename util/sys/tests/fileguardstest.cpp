/*
 * Checks two guards that clean up when their scope ends, one removing a file and one closing a
 * descriptor, and then the MIME type lookup. Inner blocks set the moment a guard dies, and the
 * checks after them look at the file system or the descriptor table. All files live in one
 * temporary directory shared by the tests, so each test uses its own file name.
 */
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>
#include <QTemporaryDir>
#include <util/sys/fileremoveguard.h>
#include <util/sys/fdguard.h>
#include <util/sys/mimedetector.h>

using namespace Velnor::Util;

namespace
{
	bool IsOpen (int fd)
	{
		// F_GETFD changes nothing and fails with EBADF when the descriptor is not open; another
		// error still counts as open.
		return fcntl (fd, F_GETFD) != -1 || errno != EBADF;
	}
}

class FileGuardsTest : public QObject
{
	Q_OBJECT

	QTemporaryDir Dir_;

	QString MakeFile (const QString& name, const QByteArray& data = "data")
	{
		const auto& path = Dir_.filePath (name);
		QFile file { path };
		if (file.open (QIODevice::WriteOnly))
			file.write (data);
		// The path is returned even when the file could not be opened, so a failure shows only in
		// the caller's checks.
		return path;
	}
private slots:
	void removeGuardRemoves ()
	{
		const auto& path = Dir_.filePath ("guarded");
		{
			FileRemoveGuard guard { path };
			QVERIFY (guard.open (QIODevice::WriteOnly));
			QCOMPARE (guard.write ("contents"), 8);
			QVERIFY (QFile::exists (path));
		}
		QVERIFY (!QFile::exists (path));
	}

	void removeGuardMissingFile ()
	{
		const auto& path = Dir_.filePath ("never-created");
		const auto& message = "virtual Velnor::Util::FileRemoveGuard::~FileRemoveGuard() unable to remove file \"" +
				path.toUtf8 () + "\" ; error: \"No such file or directory\"";
		// The warning comes from the destructor at the end of this function, so it is announced
		// before the guard exists. The text has to match exactly, signature included.
		QTest::ignoreMessage (QtWarningMsg, message.constData ());
		FileRemoveGuard guard { path };
	}

	void fdGuardBadPath ()
	{
		FDGuard guard { QFile::encodeName (Dir_.filePath ("missing/file")).constData (), O_RDONLY };
		QVERIFY (!guard);
		QCOMPARE (static_cast<int> (guard), -1);
	}

	void fdGuardCreatesWithUmaskMode ()
	{
		const auto& path = QFile::encodeName (Dir_.filePath ("created"));
		const auto oldMask = umask (027);
		{
			FDGuard guard { path.constData (), O_WRONLY | O_CREAT | O_EXCL };
			// The old mask returns before the first check, because a failing QVERIFY leaves the
			// function at once.
			umask (oldMask);
			QVERIFY (guard);
		}
		struct stat st;
		QCOMPARE (stat (path.constData (), &st), 0);
		// A requested mode of 0666 under umask 027 gives 0640; asking for 0777 would give 0750.
		QCOMPARE (st.st_mode & 07777, 0640u);
	}

	void fdGuardMove ()
	{
		const auto& path = QFile::encodeName (MakeFile ("fd"));
		int fd = -1;
		{
			FDGuard source { path.constData (), O_RDONLY };
			QVERIFY (source);
			fd = source;
			{
				FDGuard target { std::move (source) };
				// The moved-from guard holds -1, so the descriptor has one owner and is closed
				// when target dies.
				QVERIFY (!source);
				QCOMPARE (static_cast<int> (source), -1);
				QCOMPARE (static_cast<int> (target), fd);
				QVERIFY (IsOpen (fd));
			}
			QVERIFY (!IsOpen (fd));
		}
		QVERIFY (!IsOpen (fd));
	}

	void fdGuardMoveAssignSwaps ()
	{
		const auto& path = QFile::encodeName (MakeFile ("fd2"));
		int fdA = -1;
		int fdB = -1;
		{
			FDGuard a { path.constData (), O_RDONLY };
			fdA = a;
			{
				FDGuard b { path.constData (), O_RDONLY };
				fdB = b;
				QVERIFY (fdA >= 0 && fdB >= 0 && fdA != fdB);

				// The assignment swaps: b now holds a's old descriptor and closes it at the end of
				// this block, while fdB stays open in a.
				a = std::move (b);
				QCOMPARE (static_cast<int> (a), fdB);
				QCOMPARE (static_cast<int> (b), fdA);
			}
			QVERIFY (!IsOpen (fdA));
			QVERIFY (IsOpen (fdB));

			FDGuard c { path.constData (), O_RDONLY };
			const int fdC = c;
			swap (a, c);
			QCOMPARE (static_cast<int> (a), fdC);
			QCOMPARE (static_cast<int> (c), fdB);
		}
		QVERIFY (!IsOpen (fdB));
	}

	void mimeDetection_data ()
	{
		QTest::addColumn<QString> ("path");
		QTest::newRow ("text file") << MakeFile ("text.txt", "hello\n");
		QTest::newRow ("image file") << MakeFile ("image.png", QByteArray::fromHex ("89504e470d0a1a0a"));
		QTest::newRow ("missing") << Dir_.filePath ("no-such-file");
	}

	void mimeDetection ()
	{
		QFETCH (QString, path);
		// One type is expected for every row, whether the file has text, has an image name or does
		// not exist.
		const QByteArray expected { "application/octet-stream" };
		QCOMPARE (DetectFileMime (path), expected);
		MimeDetector detector;
		QCOMPARE (detector.Detect (path), expected);
		QCOMPARE (detector (path), expected);
	}
};

QTEST_GUILESS_MAIN (FileGuardsTest)
#include "fileguardstest.moc"
