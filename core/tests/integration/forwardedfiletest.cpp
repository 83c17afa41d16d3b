/*
 * Checks that files named to a second start of the program reach the plug-in of the instance
 * already running. One instance is started for the whole test; each data row then runs a
 * short-lived second process and waits for its line in the handler's log. The test functions share
 * the sandbox, that first process and the list of expected lines. Their order matters: the last
 * one ends the instance and compares the complete log.
 */
#include <QtTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <tests/support/childprocess.h>

namespace Velnor
{
	namespace
	{
		const QByteArray Shown = "the main window is shown";

		// The entity parameters of a forwarded argument: FromEnvironment and UserAction.
		const QString UserActionFromEnvironment = "1008";

		// Makes the parent directories too, as "sub/inner.txt" needs; opening for writing is
		// enough to create the file.
		bool WriteEmptyFile (const QString& path)
		{
			QFile file { path };
			return QDir {}.mkpath (QFileInfo { path }.path ()) && file.open (QIODevice::WriteOnly);
		}

		QString ReadText (const QString& path)
		{
			QFile file { path };
			return file.open (QIODevice::ReadOnly) ? QString::fromUtf8 (file.readAll ()) : QString {};
		}

		bool HasSanitizerReport (const QByteArray& output)
		{
			// The first text is part of names such as AddressSanitizer; the second is how the
			// undefined behaviour sanitizer words its reports.
			return output.contains ("Sanitizer") || output.contains ("runtime error:");
		}
	}

	/** A running instance with a file handler plug-in, and second starts that pass it
	 * files by relative names from another working directory.
	 */
	class ForwardedFileTest : public QObject
	{
		Q_OBJECT

		Sandbox Sandbox_;
		QString Elsewhere_;
		std::unique_ptr<QProcess> First_;
		QByteArray FirstOut_;
		QStringList ExpectedLines_;
		// Set while a file is awaited, and left set if it never arrives, so that later rows fail
		// at once instead of each waiting out the timeout.
		bool Stuck_ = false;

		QString HandledLog () const
		{
			return Sandbox_.Root () + "/handled.log";
		}

	private slots:
		void initTestCase ()
		{
			// A tree of its own: the program finds its plug-ins beside itself.
			QVERIFY (!Sandbox_.InstallProgram ({ "velnor_fixture_filehandler" }).isEmpty ());

			// Symbolic links are resolved because a process sees its working directory that way,
			// and the log is compared with full paths. The root must exist by now, or the
			// canonical path would be empty.
			Elsewhere_ = QFileInfo { Sandbox_.Root () }.canonicalFilePath () + "/elsewhere";
			QVERIFY (QDir {}.mkpath (Elsewhere_));

			// Has to come before Start (), since a process gets its environment when it starts.
			Sandbox_.SetVariable ("VELNOR_FIXTURE_HANDLED", HandledLog ());
			Sandbox_.WriteSettings ({ { "DontAskWhenSingle", true } });

			First_ = Sandbox_.Start ({ "--nolog" }, Sandbox_.Home ());
			QVERIFY2 (WaitForOutput (*First_, FirstOut_, Shown), FirstOut_.constData ());
		}

		void cleanupTestCase ()
		{
			// Still running here means that the quitting test did not get to end it.
			if (First_ && First_->state () != QProcess::NotRunning)
			{
				First_->kill ();
				First_->waitForFinished ();
			}
		}

		void forwardedFileReachesTheHandler_data ()
		{
			// The file is relative to Elsewhere_, and exists tells whether the test creates it
			// before the second start.
			QTest::addColumn<QStringList> ("args");
			QTest::addColumn<QString> ("file");
			QTest::addColumn<bool> ("exists");

			QTest::newRow ("plain name") << QStringList { "doc.txt" } << "doc.txt" << true;
			QTest::newRow ("in a subdirectory") << QStringList { "sub/inner.txt" } << "sub/inner.txt" << true;
			QTest::newRow ("entity option") << QStringList { "-E", "short.txt" } << "short.txt" << true;
			QTest::newRow ("entity option with value attached") << QStringList { "--entity=long.txt" } << "long.txt" << true;
			QTest::newRow ("after an unknown option") << QStringList { "--desktop", "desk.txt" } << "desk.txt" << true;
			QTest::newRow ("file type, no such file") << QStringList { "--type", "file", "missing.txt" } << "missing.txt" << false;
			QTest::newRow ("space and non-ASCII") << QStringList { "d\u00e9j\u00e0 vu.txt" } << "d\u00e9j\u00e0 vu.txt" << true;
		}

		void forwardedFileReachesTheHandler ()
		{
			QFETCH (QStringList, args);
			QFETCH (QString, file);
			QFETCH (bool, exists);

			// A handler that never got its file leaves the instance unusable for the rest.
			QVERIFY2 (!Stuck_, "an earlier file never reached the handler");
			QVERIFY (First_ && First_->state () == QProcess::Running);

			// The name must be resolved against the second process's directory, not the first
			// one's home: "doc.txt" is expected as Elsewhere_ + "/doc.txt", then a tab, 1008 and a
			// newline.
			const auto& path = Elsewhere_ + '/' + file;
			if (exists)
				QVERIFY (WriteEmptyFile (path));

			const auto second = Sandbox_.Start (args, Elsewhere_);
			QVERIFY (second->waitForFinished (60000));
			const auto& secondErr = second->readAllStandardError ();
			QCOMPARE (second->exitStatus (), QProcess::NormalExit);
			QVERIFY2 (second->exitCode () == 1, secondErr.constData ());
			QVERIFY2 (!HasSanitizerReport (secondErr), secondErr.constData ());

			// The running instance hands it on directly: one handler, no question asked.
			const auto& line = path + '\t' + UserActionFromEnvironment + '\n';
			// Collected as the rows run, so the final comparison also holds when only some rows
			// are selected.
			ExpectedLines_ << line;
			// A failing QVERIFY2 returns from the function, so the flag is reset only after the
			// line was found.
			Stuck_ = true;
			QVERIFY2 (WaitForFile (HandledLog (), line.toUtf8 (), 30000), qPrintable (ReadText (HandledLog ())));
			Stuck_ = false;
		}

		void quitsCleanlyOnSigterm ()
		{
			QVERIFY (First_);
			QCOMPARE (Terminate (*First_), 0);
			// Adds what was printed since the start-up wait, so the check below sees the output of
			// the shutdown.
			FirstOut_ += First_->readAllStandardOutput ();
			const auto& err = First_->readAllStandardError ();
			QVERIFY2 (!HasSanitizerReport (err), err.constData ());
			QVERIFY2 (FirstOut_.contains ("Releasing \"FileHandler\""), FirstOut_.constData ());

			// Every file arrived once, in the order of the second starts.
			QCOMPARE (ReadText (HandledLog ()), ExpectedLines_.join (QString {}));
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::ForwardedFileTest)
#include "forwardedfiletest.moc"
