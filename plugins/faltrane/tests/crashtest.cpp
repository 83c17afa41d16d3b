#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <tests/support/childprocess.h>

namespace Velnor
{
	namespace
	{
		// Must equal the name Plugin::Init looks for beside the executable; AppTree::Make copies
		// the chosen report program under it.
		const QString ReportProgramName = "vn_faltrane_crashprocess-qt5";

		// The exit codes of the handler and of the fixture's allocation trap.
		const int ExitAfterReport = 255;
		// Expected when another fault comes while the first is still being handled.
		const int ExitReentered = 254;
		const int ExitAllocated = 97;

		bool IsGone (pid_t pid)
		{
			// Signal 0 delivers nothing and just tests whether the process can be reached. A
			// zombie still answers, hence the look at its state below.
			if (::kill (pid, 0))
				return true;
			QFile stat { QString { "/proc/%1/stat" }.arg (pid) };
			if (!stat.open (QIODevice::ReadOnly))
				return true;
			const auto& line = stat.readAll ();
			// The name in parentheses may itself hold blanks or parentheses, so the last ")"
			// counts. In "42 (velnor-qt5) Z 1" the state stands two characters behind it.
			return line.mid (line.lastIndexOf (')') + 2, 1) == "Z";
		}

		void KillAndWait (pid_t pid)
		{
			// Zero or a negative number would address a process group instead of one process, and
			// toInt () on unreadable output gives 0.
			if (pid <= 0 || IsGone (pid))
				return;
			::kill (pid, SIGKILL);
			if (!QTest::qWaitFor ([pid] { return IsGone (pid); }, 10000))
				qWarning () << "process" << pid << "did not end";
		}

		QString ReadText (const QString& path)
		{
			QFile file { path };
			// A file that cannot be opened reads as empty, so callers can poll for one that is yet
			// to be written.
			return file.open (QIODevice::ReadOnly) ? QString::fromUtf8 (file.readAll ()) : QString {};
		}

		/** A copy of the program in a directory whose name holds a blank, with the
		 * crash handler and the fault fixture in its plug-in directory and a report
		 * program beside it: the real one, a stand-in or none.
		 */
		struct AppTree
		{
			QString Dir_;
			QString Program_;
			QString HandlerLibrary_;
			QString FaultLibrary_;

			bool Make (const QString& root, const QString& name, const QString& reportProgram)
			{
				if (!InstallProgramCopy (root + '/' + name, { "velnor_faltrane", "velnor_fixture_crashfault" }))
					return false;
				// Links are resolved because the tests compare these paths with those the program
				// reports, and /proc/self/maps lists resolved ones.
				Dir_ = QFileInfo { root + '/' + name }.canonicalFilePath ();
				Program_ = Dir_ + "/velnor-qt5";
				HandlerLibrary_ = Dir_ + "/plugins/bin/libvelnor_faltrane.so";
				FaultLibrary_ = Dir_ + "/plugins/bin/libvelnor_crashfault.so";
				// An empty name means a tree without a report program, which counts as success.
				return reportProgram.isEmpty () || QFile::copy (reportProgram, Dir_ + '/' + ReportProgramName);
			}

			QStringList Args () const
			{
				// The tests expect this same list again in the recorded command line and in the
				// restarted instance.
				return { "-P", HandlerLibrary_, "-P", FaultLibrary_ };
			}
		};

		/** An X server of the test's own, run by xvfb-run until the test ends. */
		class XServer
		{
			// Declared before the process, so that it is destroyed after it.
			Sandbox Sandbox_;
			std::unique_ptr<QProcess> Process_;
		public:
			QString Display_;
			QString XAuthority_;

			bool Start ()
			{
				Sandbox_.SetProgram ("xvfb-run");
				// Tests in parallel start at different numbers; -a goes on to a free one.
				for (int attempt = 0; attempt < 3; ++attempt)
				{
					// Start numbers lie between 100 and 3099. For pid 1000 the first try is 1100,
					// the next 1231.
					const auto first = 100 + (getpid () * 7 + attempt * 131) % 3000;
					// The shell prints the display and its authority file, then becomes cat, which
					// keeps the server up until its input is closed.
					Process_ = Sandbox_.Start ({ "-a", "-n", QString::number (first),
							"-s", "-screen 0 1280x800x24",
							"sh", "-c", "echo \"display $DISPLAY $XAUTHORITY\"; exec cat" });
					QByteArray seen;
					if (WaitForOutput (*Process_, seen, "\n", QProcess::StandardOutput, 30000) &&
							seen.startsWith ("display "))
					{
						// Trimming removes the line break. For "display :1100 /tmp/auth", parts 1
						// and 2 are display and authority; value () gives an empty text for a
						// missing part.
						const auto& parts = QString::fromLocal8Bit (seen).trimmed ().split (' ');
						Display_ = parts.value (1);
						XAuthority_ = parts.value (2);
						return !Display_.isEmpty ();
					}
					Process_->kill ();
					Process_->waitForFinished ();
				}
				return false;
			}

			void Stop ()
			{
				if (!Process_)
					return;
				// Ends the cat started in Start, upon which xvfb-run shuts down its server.
				// Killing is left for the case that this takes over 30 seconds.
				Process_->closeWriteChannel ();
				if (!Process_->waitForFinished (30000))
				{
					Process_->kill ();
					Process_->waitForFinished ();
				}
			}

			void Use (Sandbox& sandbox) const
			{
				// Has to be set before the sandbox starts its program, so that the windows open on
				// this server.
				sandbox.SetVariable ("QT_QPA_PLATFORM", "xcb");
				sandbox.SetVariable ("DISPLAY", Display_);
				sandbox.SetVariable ("XAUTHORITY", XAuthority_);
			}

			QStringList Xdotool (const QStringList& args) const
			{
				QProcess process;
				auto env = QProcessEnvironment::systemEnvironment ();
				env.insert ("DISPLAY", Display_);
				env.insert ("XAUTHORITY", XAuthority_);
				process.setProcessEnvironment (env);
				process.start ("xdotool", args);
				if (!process.waitForFinished (20000))
				{
					process.kill ();
					process.waitForFinished ();
				}
				// The exit code is not looked at: a search without a hit prints nothing, and the
				// empty list tells the callers to go on polling.
				return QString::fromLocal8Bit (process.readAllStandardOutput ()).split ('\n', Qt::SkipEmptyParts);
			}
		};

		/** What a fixture instance has recorded of itself. */
		struct Record
		{
			pid_t Pid_ = 0;
			QStringList Args_;
		};

		QList<Record> ReadRecords (const QString& dir)
		{
			QList<Record> result;
			// QDir::Time puts the newest first, so Reversed gives the oldest record first.
			for (const auto& info : QDir { dir }.entryInfoList ({ "*.json" }, QDir::Files, QDir::Time | QDir::Reversed))
			{
				const auto& object = QJsonDocument::fromJson (ReadText (info.filePath ()).toUtf8 ()).object ();
				QStringList args;
				for (const auto& arg : object ["args"].toArray ())
					args << arg.toString ();
				result.push_back ({ static_cast<pid_t> (object ["pid"].toInt ()), args });
			}
			return result;
		}

		/** The lines the stand-in report program has recorded: "arg ..." and "fd ...". */
		QStringList ReadStandInRecord (const QString& path)
		{
			return ReadText (path).split ('\n', Qt::SkipEmptyParts);
		}

		QStringList Values (const QStringList& lines, const QString& kind)
		{
			QStringList result;
			// The blank makes the kind match as a whole word: for "fd", the line "fd 0 /dev/null"
			// gives "0 /dev/null".
			for (const auto& line : lines)
				if (line.startsWith (kind + ' '))
					result << line.mid (kind.size () + 1);
			return result;
		}
	}

	/** The crash handler in the real program, faulting in the fault fixture; and the
	 * handler's own courses in a harness.
	 */
	class CrashTest : public QObject
	{
		Q_OBJECT

		QTemporaryDir Root_;
		AppTree RealTree_;
		AppTree StandInTree_;
		AppTree BareTree_;
		XServer X_;

		// Replaced by each StartFaulting and declared before Program_, so that the process goes
		// before its sandbox.
		std::unique_ptr<Sandbox> Sandbox_;
		std::unique_ptr<QProcess> Program_;
		// Processes that are not children of the test, such as the report program and the
		// restarted instance. cleanup () ends them even when a check has failed halfway.
		QList<pid_t> Leftovers_;

		QString RecordDir () const
		{
			return Sandbox_->Root () + "/records";
		}

		QString StandInRecord () const
		{
			return Sandbox_->Root () + "/standin.record";
		}

		QString CrashReportDir () const
		{
			return Sandbox_->Home () + "/.velnor/sprindle/crashreports";
		}

		// Starts the tree's program in a new sandbox, faulting as the fixture is told.
		void StartFaulting (const AppTree& tree, const QString& fault, const QStringList& extraArgs = {},
				bool onDisplay = false, bool standInWaits = false)
		{
			Sandbox_ = std::make_unique<Sandbox> ();
			// Made before the start, so that the fixture finds its directory.
			QVERIFY (QDir {}.mkpath (RecordDir ()));
			Sandbox_->SetProgram (tree.Program_);
			Sandbox_->SetVariable ("VELNOR_FIXTURE_FAULT", fault);
			Sandbox_->SetVariable ("VELNOR_FIXTURE_RECORD_DIR", RecordDir ());
			Sandbox_->SetVariable ("VELNOR_FIXTURE_SECOND_AFTER", StandInRecord ());
			Sandbox_->SetVariable ("FALTRANE_STANDIN_RECORD", StandInRecord ());
			if (standInWaits)
				Sandbox_->SetVariable ("FALTRANE_STANDIN_WAIT", "1");
			if (onDisplay)
				X_.Use (*Sandbox_);
			Program_ = Sandbox_->Start (tree.Args () + extraArgs);
			QVERIFY (Program_->state () == QProcess::Running);
		}

		// Waits for the program's end: a normal exit gives the code, a signal its negative number.
		int WaitForEnd (int timeout = 120000)
		{
			if (!Program_->waitForFinished (timeout))
			{
				Program_->kill ();
				Program_->waitForFinished ();
				// No test expects 0, so a timeout fails the comparison of the exit code.
				return 0;
			}
			// For a process ended by a signal QProcess gives the signal's number as exit code, so
			// a SIGSEGV comes out as -11 and cannot be mistaken for exit code 11.
			return Program_->exitStatus () == QProcess::NormalExit ? Program_->exitCode () : -Program_->exitCode ();
		}

		QByteArray ProgramOutput () const
		{
			return Program_->readAllStandardOutput () + Program_->readAllStandardError ();
		}

		QStringList FindCrashDialogs () const
		{
			// The anchors keep out windows that merely have the word somewhere in their title.
			return X_.Xdotool ({ "search", "--onlyvisible", "--name", "^Crash$" });
		}

		// Presses Ok (Return) on the crash dialog until it has written the crash log.
		QString AcceptCrashDialog ()
		{
			QStringList windows;
			if (!QTest::qWaitFor ([&] { return !(windows = FindCrashDialogs ()).isEmpty (); }, 60000))
				return {};
			// The owners are noted before a key is pressed, so cleanup () can end them even if no
			// log appears.
			for (const auto& window : windows)
				for (const auto& pid : X_.Xdotool ({ "getwindowpid", window }))
					Leftovers_ << pid.toInt ();

			QString log;
			const bool written = QTest::qWaitFor ([&]
					{
						// The log is looked for before the key press, so no key goes to the dialog
						// once the log is there.
						const auto& logs = QDir { CrashReportDir () }.entryInfoList ({ "vn_crash_*.log" }, QDir::Files);
						if (!logs.isEmpty ())
						{
							log = logs.first ().filePath ();
							return true;
						}
						// Repeated in each round, as a window that has just appeared may miss a
						// key.
						X_.Xdotool ({ "windowfocus", windows.first (), "key", "Return" });
						QTest::qWait (300);
						return false;
					}, 90000);
			return written ? log : QString {};
		}

		// Checks the instance the report program has restarted, then ends it.
		void CheckRestarted (pid_t crashed, const QStringList& args)
		{
			Record restarted;
			QVERIFY2 (QTest::qWaitFor ([&]
					{
						// Crashed and restarted instance record themselves in the same directory;
						// the pid tells them apart.
						for (const auto& record : ReadRecords (RecordDir ()))
							if (record.Pid_ != crashed)
							{
								restarted = record;
								return true;
							}
						return false;
					}, 60000), "no restarted instance");
			// Noted before the checks, since a failing one returns at once.
			Leftovers_ << restarted.Pid_;
			QCOMPARE (restarted.Args_, args);

			// A visible window shows that the instance has come up, beyond having written its
			// record.
			QVERIFY2 (QTest::qWaitFor ([&]
					{
						return !X_.Xdotool ({ "search", "--onlyvisible", "--pid", QString::number (restarted.Pid_) }).isEmpty ();
					}, 60000), "the restarted instance shows no window");

			::kill (restarted.Pid_, SIGTERM);
			// It is no child of the test, so its end is polled for instead of waited for.
			QVERIFY (QTest::qWaitFor ([&] { return IsGone (restarted.Pid_); }, 60000));
		}
	private slots:
		void initTestCase ()
		{
			// A killed process leaves no core file.
			const rlimit noCore { 0, 0 };
			// The limit is inherited by the processes started later.
			QCOMPARE (setrlimit (RLIMIT_CORE, &noCore), 0);

			QVERIFY (Root_.isValid ());
			// The blank in the directory name makes the paths go through the quoting of the
			// command line.
			QVERIFY (RealTree_.Make (Root_.path (), "app dir", CRASHPROCESS_PROGRAM));
			QVERIFY (StandInTree_.Make (Root_.path (), "stand in", STANDIN_PROGRAM));
			QVERIFY (BareTree_.Make (Root_.path (), "no report", {}));
			QVERIFY2 (X_.Start (), "xvfb-run did not start");
		}

		void cleanupTestCase ()
		{
			X_.Stop ();
		}

		void cleanup ()
		{
			// Catches dialogs that a failed test has left open; their processes join the list
			// before it is worked off.
			for (const auto& window : FindCrashDialogs ())
				for (const auto& pid : X_.Xdotool ({ "getwindowpid", window }))
					Leftovers_ << pid.toInt ();
			for (const auto pid : Leftovers_)
				KillAndWait (pid);
			Leftovers_.clear ();
			// The process is destroyed before the sandbox it runs in.
			Program_.reset ();
			Sandbox_.reset ();
		}

		void faultGivesReport_data ()
		{
			QTest::addColumn<QString> ("fault");
			QTest::addColumn<int> ("signal");
			QTest::addColumn<QString> ("function");
			QTest::addColumn<QString> ("access");
			QTest::addColumn<bool> ("worker");

			QTest::newRow ("read of 0x10") << "read" << SIGSEGV << "Velnor::Fixture::FaultRead" << "Read to/from address 0x10" << false;
			QTest::newRow ("write") << "write" << SIGSEGV << "Velnor::Fixture::FaultWrite" << "Write to/from address 0x20" << false;
			// The address is not known beforehand, so the row ends at "0x" and the line is
			// compared by its beginning.
			QTest::newRow ("bus error") << "bus" << SIGBUS << "Velnor::Fixture::FaultBus" << "Read to/from address 0x" << false;
			// Signals other than SIGSEGV and SIGBUS have no access line, which the empty text
			// stands for.
			QTest::newRow ("illegal instruction") << "ill" << SIGILL << "Velnor::Fixture::FaultIll" << QString {} << false;
			QTest::newRow ("division by zero") << "fpe" << SIGFPE << "Velnor::Fixture::FaultFpe" << QString {} << false;
			QTest::newRow ("stack overflow") << "stack" << SIGSEGV << "Recurse" << "Write to/from address 0x" << false;
			QTest::newRow ("worker thread") << "thread" << SIGSEGV << "Velnor::Fixture::FaultRead" << "Read to/from address 0x10" << true;
			// The C library raises it: the crashed module is the C library's.
			QTest::newRow ("abort ()") << "abort" << SIGABRT << "Velnor::Fixture::FaultAbort" << QString {} << false;
		}

		void faultGivesReport ()
		{
			QFETCH (QString, fault);
			QFETCH (int, signal);
			QFETCH (QString, function);
			QFETCH (QString, access);
			QFETCH (bool, worker);

			RunToReport (fault, signal, function, access, worker);
		}

		// Under Yama's scope 1 only an ancestor may attach: the handler names the report program.
		void faultGivesReportUnderPtraceScope1 ()
		{
			const QString scopeFile { "/proc/sys/kernel/yama/ptrace_scope" };
			if (!QFile::exists (scopeFile))
				QSKIP ("no Yama on this system");

			const auto& previous = ReadText (scopeFile).trimmed ();
			QFile scope { scopeFile };
			// QFile buffers, so only the flush shows whether the kernel has taken the value.
			// Without the rights for it the test is skipped.
			if (!scope.open (QIODevice::WriteOnly) || scope.write ("1\n") < 0 || !scope.flush ())
				QSKIP ("the ptrace scope cannot be set here");
			scope.close ();

			// Serves as a scope guard: the deleter runs for a null pointer too, and so puts the
			// old value back even when a check returns early.
			const std::shared_ptr<void> restore { nullptr, [&] (void*)
					{
						QFile file { scopeFile };
						if (file.open (QIODevice::WriteOnly))
							file.write (previous.toLatin1 () + '\n');
					} };
			RunToReport ("read", SIGSEGV, "Velnor::Fixture::FaultRead", "Read to/from address 0x10", false);
		}
	private:
		// Lies outside the private slots, so that QTest does not run it as a test of its own.
		void RunToReport (const QString& fault, int signal, const QString& function, const QString& access, bool worker)
		{
			StartFaulting (RealTree_, fault, {}, true);
			const auto pid = static_cast<pid_t> (Program_->processId ());

			// gdb's kill ends it; an allocation on the faulting thread would have ended it first.
			const auto end = WaitForEnd ();
			// Tested before the general check, so that an allocation is reported by name and not
			// just as a wrong exit code.
			QVERIFY2 (end != ExitAllocated, "the handler allocated:\n" + ProgramOutput ());
			QVERIFY2 (end == -SIGKILL, QByteArray::number (end) + '\n' + ProgramOutput ());

			const auto& logPath = AcceptCrashDialog ();
			QVERIFY2 (!logPath.isEmpty (), "no crash log");
			const auto& lines = ReadText (logPath).split ('\n');

			QVERIFY (lines.contains ("Offending signal: " + QString::number (signal)));
			QVERIFY (lines.contains ("App path: " + RealTree_.Program_));
			QVERIFY (lines.contains ("App version: " VELNOR_VERSION));

			// The exception text, its trailing blank trimmed by the report.
			const auto exception = lines.indexOf ("=== EXCEPTION INFO ===");
			QVERIFY (exception > 0);
			// The text follows its heading line by line: code at +1, address at +2, flags at +3,
			// thread at +4, access at +5. SIGSEGV, 11, reads "Code: 0xb".
			QCOMPARE (lines.value (exception + 1), "Code: 0x" + QString::number (signal, 16));
			// The closing parenthesis makes the library's path end there. For the C library part
			// of the file name is enough.
			const auto& module = signal == SIGABRT ? QString { "libc.so" } : RealTree_.FaultLibrary_ + ")";
			QVERIFY2 (lines.value (exception + 2).startsWith ("Address: 0x") &&
					lines.value (exception + 2).contains (" (Crashed module: ") &&
					lines.value (exception + 2).contains (module),
					qPrintable (lines.value (exception + 2)));
			QVERIFY (lines.value (exception + 3).startsWith ("Flags: 0x"));
			const auto& threadLine = lines.value (exception + 4);
			QVERIFY (threadLine.startsWith ("Thread ID: 0x"));
			bool ok = false;
			// 13 is the length of "Thread ID: 0x".
			const auto thread = threadLine.mid (13).toLongLong (&ok, 16);
			QVERIFY (ok);
			// On Linux the main thread's id equals the process id, so the two differ just for a
			// worker thread.
			QCOMPARE (thread != pid, worker);
			if (access.isEmpty ())
				QCOMPARE (lines.value (exception + 5), QString {});
			else
				QVERIFY2 (lines.value (exception + 5).startsWith (access), qPrintable (lines.value (exception + 5)));

			// The crashing thread's header, the marker, the faulting function: the
			// handler's own frames are trimmed.
			// gdb writes the marker frame bare, or with an address and library when a frame
			// filter (such as GLib's) is loaded.
			const auto marker = lines.indexOf (QRegularExpression { "#\\d+\\s.*<signal handler called>.*" });
			// Above 0, because the line before the marker is read next.
			QVERIFY2 (marker > 0, qPrintable (lines.join ('\n')));
			QVERIFY2 (lines [marker - 1].startsWith ("Thread ") &&
					lines [marker - 1].contains (QString { "(LWP %1)" }.arg (thread)),
					qPrintable (lines [marker - 1]));
			// abort () raises the signal a few frames below the function that called it.
			const auto& frames = lines.mid (marker + 1, signal == SIGABRT ? 6 : 1);
			// For a plain fault the function has to be in the very first frame below the marker.
			QVERIFY2 (!frames.filter (function).isEmpty (), qPrintable (frames.join ('\n')));

			CheckRestarted (pid, RealTree_.Args ());
		}
	private slots:

		void reportProgramGetsItsArgumentsOnly ()
		{
			StartFaulting (StandInTree_, "read");
			const auto pid = Program_->processId ();
			QCOMPARE (WaitForEnd (), ExitAfterReport);

			const auto& record = ReadStandInRecord (StandInRecord ());
			// The whole list is compared, so a further descriptor in the record would fail the
			// test as well.
			QCOMPARE (Values (record, "fd"), (QStringList { "0 /dev/null", "1 /dev/null", "2 /dev/null" }));

			const auto& args = Values (record, "arg");
			// The program's name and six options with a value each: 1 + 6 * 2.
			QCOMPARE (args.size (), 13);
			QCOMPARE (args [0], StandInTree_.Dir_ + '/' + ReportProgramName);
			// args [10], the command line, stands in for itself here and is checked below by
			// splitting it, so its exact quoting is left to the command line test.
			QCOMPARE (args.mid (1, 10), (QStringList { "--signal", "11", "--pid", QString::number (pid),
					"--path", StandInTree_.Program_, "--version", VELNOR_VERSION, "--cmdline", args [10] }));
			QCOMPARE (QProcess::splitCommand (args [10]), StandInTree_.Args ());
			QCOMPARE (args [11], QString { "--exception-info" });

			// Base64 carries the text with its line breaks and blanks in a single argument.
			const auto& text = QByteArray::fromBase64 (args [12].toLatin1 ());
			QVERIFY2 (text.startsWith ("Code: 0xb\nAddress: 0x"), text.constData ());
			QVERIFY (text.contains (" (Crashed module: " + QFile::encodeName (StandInTree_.FaultLibrary_) + ")\n"));
			// The fault is on the main thread, so the thread id is the pid in hexadecimal.
			QVERIFY (text.contains ("\nFlags: 0x1\nThread ID: 0x" + QByteArray::number (pid, 16) + '\n'));
			// The raw text still has the blank before the line break that the report's log lacks.
			QVERIFY (text.endsWith ("\nRead to/from address 0x10 \n"));
		}

		void abortAndSentSignalsReachTheReport_data ()
		{
			QTest::addColumn<QString> ("fault");
			QTest::addColumn<int> ("signal");

			QTest::newRow ("abort ()") << "abort" << SIGABRT;
			QTest::newRow ("kill -SEGV from outside") << "wait" << SIGSEGV;
		}

		// abort () (uncaught exceptions, failed assertions, qFatal) brings up the report as a
		// fault does; a SIGSEGV from another process names its sender, not an access.
		void abortAndSentSignalsReachTheReport ()
		{
			QFETCH (QString, fault);
			QFETCH (int, signal);

			StartFaulting (StandInTree_, fault);
			if (fault == "wait")
			{
				// The fixture's file tells that it is ready; a signal sent earlier could arrive
				// before the handler is installed.
				QVERIFY (QTest::qWaitFor ([this] { return QFile::exists (RecordDir () + "/waiting"); }, 60000));
				QCOMPARE (::kill (static_cast<pid_t> (Program_->processId ()), SIGSEGV), 0);
			}
			QCOMPARE (WaitForEnd (), ExitAfterReport);

			const auto& args = Values (ReadStandInRecord (StandInRecord ()), "arg");
			QCOMPARE (args.size (), 13);
			QCOMPARE (args.mid (1, 2), (QStringList { "--signal", QString::number (signal) }));
			const auto& text = QByteArray::fromBase64 (args [12].toLatin1 ());
			QVERIFY2 (text.startsWith ("Code: 0x" + QByteArray::number (signal, 16) + "\nAddress: 0x"), text.constData ());
			// The sender is this test, hence its own pid. abort () signals its own process and so
			// gets neither a sender nor an access line.
			if (fault == "wait")
				QVERIFY2 (text.endsWith ("\nsent by process " + QByteArray::number (getpid ()) + "\n"), text.constData ());
			else
				QVERIFY2 (!text.contains ("to/from address") && !text.contains ("sent by"), text.constData ());
		}

		void exitCodes_data ()
		{
			QTest::addColumn<QString> ("tree");
			QTest::addColumn<QString> ("fault");
			QTest::addColumn<QStringList> ("extraArgs");
			QTest::addColumn<bool> ("standInWaits");
			QTest::addColumn<int> ("expected");

			// Even without a report program to start, the handler ends the process with its usual
			// code.
			QTest::newRow ("report program missing") << "bare" << "read" << QStringList {} << false << ExitAfterReport;
			QTest::newRow ("second fault while the report waits") << "standin" << "second" << QStringList {} << true << ExitReentered;
			// Without the handler the signal's default action ends the process.
			QTest::newRow ("-nofaltrane") << "standin" << "read" << QStringList { "-nofaltrane" } << false << -SIGSEGV;
		}

		void exitCodes ()
		{
			QFETCH (QString, tree);
			QFETCH (QString, fault);
			QFETCH (QStringList, extraArgs);
			QFETCH (bool, standInWaits);
			QFETCH (int, expected);

			StartFaulting (tree == "bare" ? BareTree_ : StandInTree_, fault, extraArgs, false, standInWaits);
			const auto end = WaitForEnd (60000);
			QVERIFY2 (end == expected, QByteArray::number (end) + '\n' + ProgramOutput ());

			// No record may exist, which shows that the report program was not started.
			if (extraArgs.contains ("-nofaltrane"))
				QVERIFY (!QFile::exists (StandInRecord ()));
		}

		void faultInsideTheHandler ()
		{
			Sandbox sandbox;
			sandbox.SetProgram (HARNESS_PROGRAM);
			QByteArray out;
			QByteArray err;
			// The harness has to end with the same code as the program does on a second fault.
			QCOMPARE (sandbox.Run ({ "hook", sandbox.Root () + "/nothing" }, &out, &err), ExitReentered);
		}

		void defaultCourseAfterRelease_data ()
		{
			QTest::addColumn<QString> ("previous");
			QTest::addColumn<int> ("expected");

			QTest::newRow ("default action") << QString {} << -SIGSEGV;
			// 42 is expected in place of the handler's 255: after the release the signal must
			// reach the handler that was there before.
			QTest::newRow ("handler installed before") << "previous" << 42;
		}

		void defaultCourseAfterRelease ()
		{
			QFETCH (QString, previous);
			QFETCH (int, expected);

			Sandbox sandbox;
			sandbox.SetProgram (HARNESS_PROGRAM);
			const auto process = sandbox.Start ({ "release", ModuleFile ("velnor_faltrane"), previous });
			QVERIFY (process->waitForFinished (60000));
			const auto& out = process->readAllStandardOutput ();
			const auto& err = process->readAllStandardError ();
			// Makes sure that the harness got as far as unloading the library, so that the exit
			// code speaks for the time after it.
			QVERIFY2 (out.contains ("unloaded"), out + err);
			const auto end = process->exitStatus () == QProcess::NormalExit ? process->exitCode () : -process->exitCode ();
			QVERIFY2 (end == expected, QByteArray::number (end) + '\n' + out + err);
		}
	};
}

// The test opens no window itself; a core application is enough for its processes and waiting
// loops.
QTEST_GUILESS_MAIN (Velnor::CrashTest)
#include "crashtest.moc"
