/*
 * Checks how paths are found and made: the user's folders, the shared resource folders beside the
 * executable, the search through PATH and private temporary names. The tests work on the real file
 * system below the home directory, the application directory and TMPDIR. The set-up first points
 * TMPDIR at a directory of its own, and the clean-up puts the old value back. Tests that change
 * the environment or the umask restore them themselves, since the process is shared by all of
 * them.
 */
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <QtTest>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <util/sys/paths.h>

using namespace Velnor::Util;

class PathsTest : public QObject
{
	Q_OBJECT

	QTemporaryDir TmpRoot_;
	QByteArray OldTmp_;

	// The parent folder must exist already. A failing QVERIFY here leaves only this helper, so the
	// calling test goes on.
	static void MakeFile (const QString& path)
	{
		QFile file { path };
		QVERIFY (file.open (QIODevice::WriteOnly));
		file.write ("x");
	}
private slots:
	void initTestCase ()
	{
		// Qt builds the cache location from these two names, so they are set before any test asks
		// for it.
		QCoreApplication::setOrganizationName ("Morvane");
		QCoreApplication::setApplicationName ("Velnor");
		// The tests create real folders and files under ~/.velnor. When this check fails, Qt Test
		// runs none of the test functions.
		QVERIFY (QDir::homePath () != QStringLiteral ("/root"));

		// Temporary names go below a directory of this test only.
		QVERIFY (TmpRoot_.isValid ());
		OldTmp_ = qgetenv ("TMPDIR");
		qputenv ("TMPDIR", QFile::encodeName (TmpRoot_.path ()));
	}

	void cleanupTestCase ()
	{
		qputenv ("TMPDIR", OldTmp_);
	}

	void userDirCache ()
	{
		// The expected path ends with a slash and the one from QDir may not, so both go through
		// cleanPath before they are compared.
		const auto& dir = GetUserDir (UserDir::Cache, {});
		const auto& expected = QStandardPaths::writableLocation (QStandardPaths::CacheLocation) + "/velnor5/";
		QCOMPARE (QDir::cleanPath (dir.path ()), QDir::cleanPath (expected));
		QVERIFY (QFileInfo { expected }.isDir ());
	}

	void userDirNested ()
	{
		const auto& dir = GetUserDir (UserDir::VN, "one/two");
		QCOMPARE (dir.absolutePath (), QDir::homePath () + "/.velnor/one/two");
		QVERIFY (QFileInfo { QDir::homePath () + "/.velnor/one/two" }.isDir ());
	}

	void userDirUnknownRoot ()
	{
		try
		{
			// No enumerator is meant by 42; the cast reaches the branch for a root that has no
			// path.
			GetUserDir (static_cast<UserDir> (42), "x");
			QFAIL ("no exception");
		}
		catch (const std::runtime_error& e)
		{
			QCOMPARE (QString { e.what () }, QStringLiteral ("cannot get root path"));
		}
	}

	void userDirBlocked_data ()
	{
		QTest::addColumn<QString> ("blocker");
		QTest::addColumn<QString> ("subPath");
		// A folder cannot be made below a regular file, nor in the place of one; the rows cover
		// both.
		QTest::newRow ("parent is a file") << "blockedparent" << "blockedparent/child";
		QTest::newRow ("target is a file") << "blockedtarget" << "blockedtarget";
	}

	void userDirBlocked ()
	{
		QFETCH (QString, blocker);
		QFETCH (QString, subPath);

		// This makes ~/.velnor itself, which MakeFile needs because it creates no folders.
		GetUserDir (UserDir::VN, {});
		MakeFile (QDir::homePath () + "/.velnor/" + blocker);

		try
		{
			GetUserDir (UserDir::VN, subPath);
			QFAIL ("no exception");
		}
		catch (const std::runtime_error& e)
		{
			QCOMPARE (QString { e.what () },
					"cannot create path " + QDir::homePath () + "/.velnor/" + subPath);
		}

		QVERIFY_EXCEPTION_THROWN (CreateIfNotExists (subPath), std::runtime_error);
	}

	void createIfNotExists ()
	{
		const auto& top = CreateIfNotExists ({});
		QCOMPARE (top.absolutePath (), QDir::homePath () + "/.velnor");

		const auto& nested = CreateIfNotExists ("data/themes");
		QCOMPARE (nested.absolutePath (), QDir::homePath () + "/.velnor/data/themes");

		// Every folder made on the way is private, whatever the umask lets through.
		const auto old = ::umask (022);
		CreateIfNotExists ("sprindle/crashreports");
		::umask (old);
		for (const auto& dir : { "data", "data/themes", "sprindle", "sprindle/crashreports" })
		{
			struct stat st {};
			QCOMPARE (::stat (QFile::encodeName (QDir::homePath () + "/.velnor/" + dir).constData (), &st), 0);
			// Under umask 022 a folder requested with 0777 would come out as 0755, so 0700 shows
			// that the mode is narrowed by the code. The mask 07777 also takes in the set-id and
			// sticky bits.
			QCOMPARE (st.st_mode & 07777, mode_t { 0700 });
		}
		QCOMPARE (GetUserDir (UserDir::VN, "data/themes").absolutePath (), nested.absolutePath ());
	}

	void createIfNotExistsTexts ()
	{
		CreateIfNotExists ({});
		MakeFile (QDir::homePath () + "/.velnor/plainfile");

		try
		{
			// The two texts tell the failing step apart: nothing can be created below a file,
			// while a path that is itself a file fails only when it is entered.
			CreateIfNotExists ("plainfile/sub");
			QFAIL ("no exception");
		}
		catch (const std::runtime_error& e)
		{
			QCOMPARE (QString { e.what () }, "Could not create " + QDir::homePath () + "/.velnor/plainfile/sub");
		}

		try
		{
			CreateIfNotExists ("plainfile");
			QFAIL ("no exception");
		}
		catch (const std::runtime_error& e)
		{
			QCOMPARE (QString { e.what () }, "Could not cd into " + QDir::homePath () + "/.velnor/plainfile");
		}
	}

	void pathCandidates_data ()
	{
		const auto& share = QCoreApplication::applicationDirPath () + "/share/";
		// The enumerator travels as an int, which needs no metatype declaration, and is cast back
		// in the test.
		QTest::addColumn<int> ("root");
		QTest::addColumn<QString> ("suffix");
		QTest::addColumn<QStringList> ("expected");
		QTest::newRow ("share, one level") << int (SysPath::Share) << "themes" << QStringList { share + "themes/" };
		// Each candidate ends in exactly one slash: "themes" gains one, "a/b/" keeps its own and
		// an empty suffix adds none after the root.
		QTest::newRow ("share, trailing slash") << int (SysPath::Share) << "a/b/" << QStringList { share + "a/b/" };
		QTest::newRow ("share, empty") << int (SysPath::Share) << "" << QStringList { share };
		QTest::newRow ("qml, empty") << int (SysPath::QML) << "" << QStringList { share + "qml5/" };
		QTest::newRow ("qml, one level") << int (SysPath::QML) << "items" << QStringList { share + "qml5/items/" };
	}

	void pathCandidates ()
	{
		QFETCH (int, root);
		QFETCH (QString, suffix);
		QFETCH (QStringList, expected);
		QCOMPARE (GetPathCandidates (static_cast<SysPath> (root), suffix), expected);
	}

	void pathCandidatesUnknown ()
	{
		// The expected text holds the full function signature, so a change to the parameter types
		// changes it too.
		QTest::ignoreMessage (QtWarningMsg, "QStringList Velnor::Util::GetPathCandidates(Velnor::Util::SysPath, QString) unknown system path 7");
		QVERIFY (GetPathCandidates (static_cast<SysPath> (7), "x").isEmpty ());
	}

	void sysPath ()
	{
		// The process id keeps runs that share one build directory out of each other's folder.
		const auto& dirName = "vn-sys-paths-test-" + QString::number (QCoreApplication::applicationPid ());
		const auto& dir = QCoreApplication::applicationDirPath () + "/share/qml5/" + dirName;
		QVERIFY (QDir {}.mkpath (dir));
		MakeFile (dir + "/Item.qml");

		QCOMPARE (GetSysPath (SysPath::QML, dirName, "Item.qml"), dir + "/Item.qml");
		QCOMPARE (GetSysPathUrl (SysPath::QML, dirName, "Item.qml"), QUrl::fromLocalFile (dir + "/Item.qml"));

		const auto& missing = "QString Velnor::Util::GetSysPath(Velnor::Util::SysPath, const QString&, const QString&) "
				"unable to find \"" + dirName.toUtf8 () + "\" \"Missing.qml\"";
		QTest::ignoreMessage (QtWarningMsg, missing.constData ());
		QVERIFY (GetSysPath (SysPath::QML, dirName, "Missing.qml").isNull ());
		// One ignoreMessage covers one message, and the URL variant gives the same warning again,
		// so it is announced a second time.
		QTest::ignoreMessage (QtWarningMsg, missing.constData ());
		QVERIFY (GetSysPathUrl (SysPath::QML, dirName, "Missing.qml").isEmpty ());

		QDir { dir }.removeRecursively ();
	}

	void systemPaths ()
	{
		const auto old = qgetenv ("PATH");
		// The empty entries between the two colons and after the last one must be dropped. In a
		// shell they would mean the current directory.
		qputenv ("PATH", "/usr/bin::/bin:");
		const auto& paths = GetSystemPaths ();
		qputenv ("PATH", old);
		QCOMPARE (paths, (QStringList { "/usr/bin", "/bin" }));
	}

	void findInSystemPath ()
	{
		QTemporaryDir root;
		const QStringList dirs { root.path () + "/a", root.path () + "/b", root.path () + "/c" };
		for (const auto& dir : dirs)
			QVERIFY (QDir {}.mkpath (dir));
		// The first directory has no such file and the other two do, so the result shows that the
		// earliest match in list order wins.
		MakeFile (dirs [1] + "/tool");
		MakeFile (dirs [2] + "/tool");

		QCOMPARE (FindInSystemPath ("tool", dirs, {}), dirs [1] + "/tool");

		QStringList seen;
		// The filter turns down the match in b, so the search goes on to c. It is asked only about
		// files that exist: a never shows up in seen.
		const auto& found = FindInSystemPath ("tool", dirs,
				[&] (const QFileInfo& fi)
				{
					seen << fi.absolutePath ();
					return fi.absolutePath () != dirs [1];
				});
		QCOMPARE (found, dirs [2] + "/tool");
		QCOMPARE (seen, (QStringList { dirs [1], dirs [2] }));

		QVERIFY (FindInSystemPath ("missing", dirs, {}).isNull ());
	}

	void temporaryNames ()
	{
		const auto& first = GetTemporaryName ("vn_temp.XXXXXX");
		const auto& second = GetTemporaryName ("vn_temp.XXXXXX");
		QVERIFY (!first.isEmpty ());
		QVERIFY (first != second);
		// Only a name is handed out; no file of that name is left behind.
		QVERIFY (!QFile::exists (first));
		QVERIFY (!QFile::exists (second));

		const auto& privateDir = TmpRoot_.path () + "/velnor-" + QString::number (geteuid ());
		QCOMPARE (QFileInfo { first }.absolutePath (), privateDir);
		QVERIFY (QFileInfo { first }.fileName ().startsWith ("vn_temp."));

		struct stat st;
		// With lstat a symbolic link would be seen as a link and fail the directory check, where
		// stat would follow it.
		QCOMPARE (lstat (QFile::encodeName (privateDir).constData (), &st), 0);
		QVERIFY (S_ISDIR (st.st_mode));
		QCOMPARE (st.st_mode & 0777, 0700u);
		QCOMPARE (st.st_uid, geteuid ());
	}

	void temporaryNamesUnsafeDir_data ()
	{
		QTest::addColumn<QString> ("kind");
		QTest::newRow ("open to others") << "mode";
		QTest::newRow ("symlink") << "symlink";
		QTest::newRow ("regular file") << "file";
	}

	void temporaryNamesUnsafeDir ()
	{
		QFETCH (QString, kind);

		QTemporaryDir tmp;
		const auto old = qgetenv ("TMPDIR");
		qputenv ("TMPDIR", QFile::encodeName (tmp.path ()));

		const auto& dir = tmp.path () + "/velnor-" + QString::number (geteuid ());
		const auto& encoded = QFile::encodeName (dir);
		QTemporaryDir elsewhere;
		if (kind == "mode")
		{
			QCOMPARE (mkdir (encoded.constData (), 0777), 0);
			// The mode given to mkdir is cut by the umask, so chmod is what really opens the
			// directory to others.
			QCOMPARE (chmod (encoded.constData (), 0777), 0);
		}
		else if (kind == "symlink")
			QVERIFY (QFile::link (elsewhere.path (), dir));
		else
			MakeFile (dir);

		const auto& refused = "QString Velnor::Util::GetPrivateTempDir() "
				"refusing a temporary directory that is not private to this user: \"" + dir.toUtf8 () + '"';
		QTest::ignoreMessage (QtWarningMsg, refused.constData ());
		// TMPDIR goes back only after this call, because the name has to be made while the
		// unsuitable directory is in force.
		const auto& name = GetTemporaryName ("vn_temp.XXXXXX");
		qputenv ("TMPDIR", old);

		// The name is made in the user's own folder instead.
		const auto& fallback = QDir::homePath () + "/.velnor/run";
		QCOMPARE (QFileInfo { name }.absolutePath (), fallback);
		struct stat st {};
		QCOMPARE (lstat (QFile::encodeName (fallback).constData (), &st), 0);
		QCOMPARE (st.st_mode & 07777, 0700u);
		// In the symlink row this shows that nothing was written through the link.
		QVERIFY (QDir { elsewhere.path () }.isEmpty ());
	}
};

QTEST_GUILESS_MAIN (PathsTest)
#include "pathstest.moc"
