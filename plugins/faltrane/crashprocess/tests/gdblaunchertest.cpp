/*
 * Tests both halves of the way from gdb to the report: the cleaning of its output with fixed
 * chunks, and the launcher with real processes. For the latter a fixture crashes and waits in its
 * signal handler while gdb attaches to it; one test lets gdb run to its end, the other destroys
 * the launcher before that. PATH is saved before each test and restored after it, since one row
 * puts a fake gdb there.
 */
#include <algorithm>
#include <csignal>
#include <memory>
#include <QtTest>
#include <tests/support/childprocess.h>
#include <plugins/faltrane/crashprocess/gdblauncher.h>
#include <plugins/faltrane/crashprocess/gdboutput.h>
#include "fakegdb.h"

namespace Velnor::Faltrane::CrashProcess
{
	namespace
	{
		// The crash fixture, once it waits in its signal handler.
		std::unique_ptr<QProcess> StartCrashed ()
		{
			auto fixture = std::make_unique<QProcess> ();
			fixture->start (CRASH_FIXTURE, QStringList {});
			QByteArray seen;
			// Before this word appears the fixture may not have reached its handler, and the trace
			// could lack the signal marker. Null tells the caller that it never came.
			if (!WaitForOutput (*fixture, seen, "waiting"))
				return {};
			return fixture;
		}

		void End (QProcess& process)
		{
			if (process.state () != QProcess::NotRunning)
			{
				process.kill ();
				process.waitForFinished ();
			}
		}

		bool Exists (qint64 pid)
		{
			// Signal 0 sends nothing and only checks the pid. An error other than ESRCH, such as a
			// missing permission, still means that the process exists.
			return !::kill (static_cast<pid_t> (pid), 0) || errno != ESRCH;
		}
	}

	class GDBLauncherTest : public QObject
	{
		Q_OBJECT

		QByteArray Path_;
	private slots:
		void initTestCase ()
		{
			// QSignalSpy can store only arguments whose types the meta-type system knows; finished
			// and error carry these two.
			qRegisterMetaType<QProcess::ExitStatus> ();
			qRegisterMetaType<QProcess::ProcessError> ();
		}

		void init ()
		{
			Path_ = qgetenv ("PATH");
		}

		void cleanup ()
		{
			qputenv ("PATH", Path_);
		}

		void lineFilter_data ()
		{
			QTest::addColumn<QList<QByteArray>> ("chunks");
			QTest::addColumn<QStringList> ("lines");

			// The chunk is trimmed as a whole first, which removes the empty lines at both ends,
			// so only the one in the middle is kept.
			QTest::newRow ("lines trimmed, empty ones kept")
					<< QList<QByteArray> { "\n  [New LWP 12]  \n\nThread 1 (LWP 12):\n" }
					<< QStringList { "[New LWP 12]", "", "Thread 1 (LWP 12):" };
			QTest::newRow ("dot lines dropped")
					<< QList<QByteArray> { "Reading symbols\n....\n.\n#0  main () at a.c:1" }
					<< QStringList { "Reading symbols", "#0  main () at a.c:1" };
			QTest::newRow ("dots only")
					<< QList<QByteArray> { "...\n.....\n" }
					<< QStringList {};
			QTest::newRow ("joined after an opening parenthesis")
					<< QList<QByteArray> { "#1  0x0 in Foo::bar (\n    this=0x1) at foo.cpp:3\nThread 2" }
					<< QStringList { "#1  0x0 in Foo::bar (this=0x1) at foo.cpp:3", "Thread 2" };
			QTest::newRow ("joined after a comma with a blank")
					<< QList<QByteArray> { "#1  f (a=1,\n    b=2,\n    c=3) at f.c:9" }
					<< QStringList { "#1  f (a=1, b=2, c=3) at f.c:9" };
			QTest::newRow ("indented line after a non-frame kept")
					<< QList<QByteArray> { "Thread 1 (LWP 3):\n    more" }
					<< QStringList { "Thread 1 (LWP 3):", "more" };
			// A continuation needs at least two characters. The lone blank is therefore kept as an
			// empty line, and it ends the frame.
			QTest::newRow ("a single blank is no continuation")
					<< QList<QByteArray> { "#0  f (\n \n#1  g ()" }
					<< QStringList { "#0  f (", "", "#1  g ()" };
			QTest::newRow ("frame split over two chunks")
					<< QList<QByteArray> { "#1  f (a=1,", "    b=2) at f.c:9" }
					<< QStringList { "#1  f (a=1,", "b=2) at f.c:9" };
			QTest::newRow ("UTF-8")
					<< QList<QByteArray> { "#0  f () at \xc3\xa4.c:1" }
					<< QStringList { QString::fromUtf8 ("#0  f () at \xc3\xa4.c:1") };
			// The zero byte is appended as a character, since a literal would end there. "next"
			// shows that only the line with the zero byte is cut short.
			QTest::newRow ("text up to a zero byte")
					<< QList<QByteArray> { QByteArray { "#0  f" } + '\0' + "junk () at \xc3\xa4.c:1\nnext" }
					<< QStringList { "#0  f", "next" };
		}

		void lineFilter ()
		{
			QFETCH (QList<QByteArray>, chunks);
			QFETCH (QStringList, lines);

			QStringList result;
			// One call for each chunk, as in the launcher, so no frame is carried over to the
			// next.
			for (const auto& chunk : chunks)
				result += SplitGdbOutput (chunk);
			QCOMPARE (result, lines);
		}

		// The real gdb attached to a process that waits in its SIGSEGV handler.
		void backtrace ()
		{
			const auto& fixture = StartCrashed ();
			QVERIFY (fixture);

			GDBLauncher launcher { static_cast<quint64> (fixture->processId ()), CRASH_FIXTURE };
			QSignalSpy output { &launcher, &GDBLauncher::gotOutput };
			QSignalSpy finished { &launcher, &GDBLauncher::finished };
			QSignalSpy error { &launcher, &GDBLauncher::error };
			// wait only notices a signal that comes after it is called; the size also accepts one
			// that came earlier. Loading symbols can take long, hence the two minutes.
			QVERIFY (finished.wait (120000) || finished.size ());

			QStringList lines;
			for (const auto& args : output)
				lines << args.at (0).toString ();
			const auto& text = lines.join ('\n');
			const auto has = [&lines] (auto pred) { return std::any_of (lines.begin (), lines.end (), pred); };
			QVERIFY2 (has ([] (const QString& l) { return l.startsWith ("Thread "); }), qPrintable (text));
			QVERIFY2 (has ([] (const QString& l) { return l.startsWith ("#"); }), qPrintable (text));
			QVERIFY2 (has ([] (const QString& l) { return l.contains ("<signal handler called>"); }), qPrintable (text));
			// A frame with this name shows that gdb has resolved the fixture's own functions, not
			// just those of system libraries.
			QVERIFY2 (has ([] (const QString& l) { return l.startsWith ("#") && l.contains ("WaitForDebugger"); }),
					qPrintable (text));
			QVERIFY (error.isEmpty ());

			// gdb's kill ended the fixture.
			QVERIFY (fixture->state () == QProcess::NotRunning || fixture->waitForFinished (10000));
			// QProcess reports death by a signal as CrashExit, with the signal's number as the
			// exit code. SIGKILL rather than SIGSEGV shows that gdb ended the fixture, not its own
			// crash.
			QCOMPARE (fixture->exitStatus (), QProcess::CrashExit);
			QCOMPARE (fixture->exitCode (), SIGKILL);
		}

		void destroyRunning_data ()
		{
			QTest::addColumn<bool> ("realGdb");
			QTest::newRow ("real gdb") << true;
			QTest::newRow ("gdb ignoring SIGTERM") << false;
		}

		// Destroying the launcher ends gdb: terminate, 500 ms, kill.
		void destroyRunning ()
		{
			QFETCH (bool, realGdb);

			// Built for both rows but put on PATH for one only. It is declared before the
			// launcher, so its directory outlives the gdb started from it.
			FakeGdb stubborn { FakeGdb::Stubborn };
			if (!realGdb)
				stubborn.Install ();

			const auto& fixture = StartCrashed ();
			QVERIFY (fixture);

			auto launcher = std::make_unique<GDBLauncher> (static_cast<quint64> (fixture->processId ()),
					CRASH_FIXTURE);
			QSignalSpy finished { launcher.get (), &GDBLauncher::finished };
			const auto gdb = launcher->findChild<QProcess*> ();
			QVERIFY (gdb);
			QTRY_COMPARE (gdb->state (), QProcess::Running);
			// Kept here, because the QProcess is destroyed together with the launcher.
			const auto pid = gdb->processId ();

			QElapsedTimer timer;
			timer.start ();
			launcher.reset ();
			// A gdb that ignores SIGTERM costs the full 500 ms before the kill. Two seconds allow
			// for that, but not for a wait of QProcess's default 30 seconds.
			QVERIFY2 (timer.elapsed () < 2000, QByteArray::number (timer.elapsed ()));
			// An ended child that nobody has collected would still count as existing, so this also
			// shows that the destructor waited for it.
			QVERIFY (!Exists (pid));
			// The launcher disconnects before it ends gdb, so no signal may have come through.
			QVERIFY (finished.isEmpty ());

			// gdb may have ended before it reached its kill command, and the fake never carries it
			// out, so the fixture can still be waiting.
			End (*fixture);
		}
	};
}

QTEST_GUILESS_MAIN (Velnor::Faltrane::CrashProcess::GDBLauncherTest)
#include "gdblaunchertest.moc"
