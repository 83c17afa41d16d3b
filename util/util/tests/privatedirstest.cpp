#include <sys/stat.h>
#include <QtTest>
#include <QTemporaryDir>
#include <util/util/privatedirs.h>

namespace Velnor::Util
{
	class PrivateDirsTest : public QObject
	{
		Q_OBJECT

		QTemporaryDir Root_;

		QString Path (const QString& relative) const
		{
			return Root_.path () + '/' + relative;
		}

		int Mode (const QString& relative) const
		{
			struct stat st {};
			return lstat (QFile::encodeName (Path (relative)).constData (), &st) ? -1 : static_cast<int> (st.st_mode & 07777);
		}

		void MakeDir (const QString& relative, int mode) const
		{
			QVERIFY (QDir {}.mkpath (Path (relative)));
			QVERIFY (!chmod (QFile::encodeName (Path (relative)).constData (), mode));
		}
	private slots:
		void initTestCase ()
		{
			// Folders that mkpath makes get 0755.
			umask (022);
		}

		// Missing folders of the base are made private too; existing ones of the base keep their mode.
		void newFolders ()
		{
			MakeDir ("shared", 0755);
			QVERIFY (MakePrivateDirs (Path ("shared/base/inner"), "own/sub"));
			for (const auto& dir : { "shared/base", "shared/base/inner", "shared/base/inner/own", "shared/base/inner/own/sub" })
				QCOMPARE (Mode (dir), 0700);
			QCOMPARE (Mode ("shared"), 0755);
		}

		// Folders made as any new one is lose what they give others; one the user gave a
		// mode of his own, a link and the base are left as they are.
		void existingFolders ()
		{
			MakeDir ("existing/own/sub", 0755);
			MakeDir ("existing", 0755);
			MakeDir ("existing/own", 0755);
			MakeDir ("existing/own/users", 0750);
			MakeDir ("elsewhere", 0755);
			QVERIFY (QFile::link (Path ("elsewhere"), Path ("existing/own/link")));

			QVERIFY (MakePrivateDirs (Path ("existing"), "own/sub"));
			QVERIFY (MakePrivateDirs (Path ("existing"), "own/users"));
			QVERIFY (MakePrivateDirs (Path ("existing"), "own/link/deeper"));
			QCOMPARE (Mode ("existing"), 0755);
			QCOMPARE (Mode ("existing/own"), 0700);
			QCOMPARE (Mode ("existing/own/sub"), 0700);
			QCOMPARE (Mode ("existing/own/users"), 0750);
			QCOMPARE (Mode ("elsewhere"), 0755);
			QCOMPARE (Mode ("elsewhere/deeper"), 0700);
		}

		// A file in the way is found by whoever enters the folder; one in the middle fails.
		void fileInTheWay ()
		{
			MakeDir ("blocked", 0700);
			QFile file { Path ("blocked/file") };
			QVERIFY (file.open (QIODevice::WriteOnly));
			file.close ();
			QVERIFY (MakePrivateDirs (Path ("blocked"), "file"));
			QVERIFY (!MakePrivateDirs (Path ("blocked"), "file/sub"));
			QVERIFY (QFileInfo { Path ("blocked/file") }.isFile ());
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::Util::PrivateDirsTest)
#include "privatedirstest.moc"
